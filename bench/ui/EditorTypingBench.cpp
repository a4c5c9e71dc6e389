// Typing and folding in the configuration editor on a 1 MB mqtt.json:
// - a keystroke to the end of the next paint of the text, with the live check on, against
//   the same editor with it off; the keystrokes come just after the pause that starts the
//   check, so with checking on they meet a check in flight;
// - folding the root object (the first fold styles the rest of the document) to the end of
//   the next paint, against the goal of 50 ms.
// Runs alternate between the variants; one untimed warm-up each; medians are printed.
//
//   zoren_bench_editor_typing [--runs 20] [--verbose]
#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "EditorDocument.h"
#include "Median.h"
#include "PaintTiming.h"
#include "editor/TFormJsonEditor.h"

namespace {

std::unique_ptr<TFormJsonEditor> OpenEditor(TBenchApplication& app, const std::string& path, bool check) {
    auto editor = std::make_unique<TFormJsonEditor>(nullptr, nullptr);
    editor->FilePath = path;
    editor->LiveCheckEnabled = check;
    app.paintedAt = 0;
    app.watched = editor->SynEdit1->viewport();
    editor->show();
    if (!WaitForPaint(app)) return nullptr;
    editor->WaitForLiveCheck();
    return editor;
}

// Milliseconds from a typed letter to the end of the next paint; -1 on failure.
double Keystroke(TBenchApplication& app, TFormJsonEditor& editor) {
    app.paintedAt = 0;
    app.watched = editor.SynEdit1->viewport();
    const long long start = MonotonicNs();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    QApplication::sendEvent(editor.SynEdit1, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    QApplication::sendEvent(editor.SynEdit1, &release);
    if (!WaitForPaint(app)) return -1;
    return (app.paintedAt - start) / 1e6;
}

struct Sample {
    double wall = -1;  // ms from the fold to the end of the next paint; -1 on failure
    double cpu = 0;    // ms of CPU this thread used meanwhile
};

Sample FoldRoot(TBenchApplication& app, TFormJsonEditor& editor) {
    app.paintedAt = 0;
    app.watched = editor.SynEdit1->viewport();
    const long long start = MonotonicNs(), startCpu = ThreadCpuNs();
    editor.SynEdit1->foldLine(0);
    if (editor.SynEdit1->SendScintilla(QsciScintillaBase::SCI_GETLINEVISIBLE, 1UL) != 0) return {};
    if (!WaitForPaint(app)) return {};
    return {(app.paintedAt - start) / 1e6, (app.paintedThreadCpu - startCpu) / 1e6};
}

}  // namespace

int main(int argc, char* argv[]) {
    int runs = 20;
    bool verbose = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--runs" && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (a == "--verbose")
            verbose = true;
        else if (a == "--gap-ms" && i + 1 < argc)
            ++i;  // the other editor benchmark's option
        else if (a.rfind("-platform", 0) == 0 && i + 1 < argc)
            ++i;
        else {
            std::fprintf(stderr, "usage: %s [--runs N] [--verbose]\n", argv[0]);
            return 2;
        }
    }
    TBenchApplication app(argc, argv);
    char pattern[] = "/tmp/zoren-bench-typing-XXXXXX";
    if (!mkdtemp(pattern)) return 1;
    const std::string folder = pattern;
    const std::string path = folder + "/mqtt.json";
    std::ofstream(path, std::ios::binary) << ConfigurationText(1024 * 1024);

    int failures = 0;
    {
        // Typing: two editors side by side, the caret in the middle of the document.
        auto on = OpenEditor(app, path, true);
        auto off = OpenEditor(app, path, false);
        if (!on || !off) return 1;
        for (TFormJsonEditor* e : {on.get(), off.get()}) {
            const long middle = e->SynEdit1->SendScintilla(QsciScintillaBase::SCI_GETLENGTH) / 2;
            const long line = e->SynEdit1->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, middle);
            // Inside the first string of that line, so the typed letters keep the document valid.
            const long start = e->SynEdit1->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, line);
            const std::size_t quote = e->EditorTextView().find('"', std::size_t(start));
            e->SynEdit1->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, static_cast<unsigned long>(quote + 1));
        }
        // Just past the pause: with checking on, the check of the last keystroke is running.
        const int gap = 400 + 20;
        std::vector<double> withCheck, without;
        Keystroke(app, *on);
        Keystroke(app, *off);
        for (int r = 0; r < runs; ++r) {
            for (int k = 0; k < 2; ++k) {
                const bool checking = (r + k) % 2 == 0;
                TFormJsonEditor& e = checking ? *on : *off;
                e.raise();
                e.activateWindow();
                Settle(gap);
                const double t = Keystroke(app, e);
                if (t < 0) {
                    ++failures;
                    continue;
                }
                (checking ? withCheck : without).push_back(t);
                if (verbose)
                    std::fprintf(stderr, "keystroke %s %.2f ms\n", checking ? "check on" : "check off", t);
            }
        }
        on->WaitForLiveCheck();
        if (!on->LastCheck().ok) std::fprintf(stderr, "check: %s\n", on->LastCheck().message.c_str());
        const double a = Median(withCheck), b = Median(without);
        std::printf("editor-keystroke-1mb | ours %.2f ms | check off %.2f ms | ratio %.2f (goal 1.10)\n", a,
                    b, b > 0 ? a / b : 0.0);
        std::fflush(stdout);
        app.watched = nullptr;
    }
    {
        std::vector<double> folds, cpu;
        for (int r = 0; r < runs + 1; ++r) {
            auto e = OpenEditor(app, path, true);
            if (!e) return 1;
            Settle(50);
            const Sample t = FoldRoot(app, *e);
            app.watched = nullptr;
            if (t.wall < 0) {
                ++failures;
                continue;
            }
            if (r > 0) {
                folds.push_back(t.wall);
                cpu.push_back(t.cpu);
            }
            if (verbose) std::fprintf(stderr, "fold root %.2f ms (cpu %.2f ms)\n", t.wall, t.cpu);
        }
        const double a = Median(folds), c = Median(cpu);
        std::printf("editor-fold-root-1mb | ours %.2f ms | goal 50.00 ms | ratio %.2f\n", a, a / 50.0);
        std::printf("editor-fold-root-1mb-cpu | ours %.2f ms | goal 50.00 ms | ratio %.2f\n", c, c / 50.0);
        std::fflush(stdout);
    }
    std::filesystem::remove_all(folder);
    return failures == 0 ? 0 : 1;
}
