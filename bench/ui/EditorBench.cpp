// Opening a configuration: the time from constructing the configuration editor on a 1 MB
// mqtt.json to the first paint of its text, against QsciScintilla with QsciLexerJSON on the
// same text. Runs alternate between the two; one untimed warm-up each; medians are printed.
// Two variants: the whole document styled before the first paint (SCI_COLOURISE 0..end), and
// the lazy default, where only the lines in view are styled.
//
//   zoren_bench_editor [--runs 20] [--gap-ms 100] [--verbose] [--keep FILE] [--scale]
// --scale adds reading and opening a configuration of 10 KB, 1 MB and 10 MB.
#include <Qsci/qscilexerjson.h>
#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Median.h"
#include "config/ConfigurationDocument.h"
#include "editor/TFormJsonEditor.h"
#include "json/TJSONValue.h"
#include "EditorDocument.h"
#include "PaintTiming.h"

namespace {

bool FullyStyled(QsciScintilla& editor) {
    return editor.SendScintilla(QsciScintillaBase::SCI_GETENDSTYLED) ==
           editor.SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
}

struct Sample {
    double wall = -1;  // ms from construction to the end of the first paint of the text; -1 on failure
    double cpu = 0;    // ms of CPU the process used meanwhile
};

Sample Measured(const TBenchApplication& app, bool ok, long long start, long long startCpu) {
    if (!ok) return {};
    return {(app.paintedAt - start) / 1e6, (app.paintedCpu - startCpu) / 1e6};
}

Sample OpenOurs(TBenchApplication& app, const std::string& path, bool whole) {
    app.paintedAt = 0;
    const long long start = MonotonicNs(), startCpu = CpuNs();
    auto editor = std::make_unique<TFormJsonEditor>(nullptr, nullptr);
    editor->FilePath = path;
    app.watched = editor->SynEdit1->viewport();
    editor->show();
    if (whole) editor->SynEdit1->SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0UL, -1L);
    const bool ok = WaitForPaint(app) && editor->ErrorLine() < 0 && editor->Blocks.Count() > 0 &&
                    (!whole || FullyStyled(*editor->SynEdit1));
    app.watched = nullptr;
    editor.reset();
    return Measured(app, ok, start, startCpu);
}

Sample OpenPeer(TBenchApplication& app, const std::string& path, bool whole) {
    app.paintedAt = 0;
    const long long start = MonotonicNs(), startCpu = CpuNs();
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QString text = QString::fromUtf8(file.readAll());
    auto editor = std::make_unique<QsciScintilla>();
    editor->setUtf8(true);
    editor->setText(text);
    editor->setLexer(new QsciLexerJSON(editor.get()));
    editor->resize(776, 467);
    app.watched = editor->viewport();
    editor->show();
    if (whole) editor->SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0UL, -1L);
    const bool ok = WaitForPaint(app) && (!whole || FullyStyled(*editor));
    app.watched = nullptr;
    editor.reset();
    return Measured(app, ok, start, startCpu);
}

}  // namespace

int main(int argc, char* argv[]) {
    int runs = 20, gapMs = 100;
    bool verbose = false, scale = false;
    std::string keep;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool more = i + 1 < argc;
        if (a == "--runs" && more)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (a == "--gap-ms" && more)
            gapMs = std::max(0, std::atoi(argv[++i]));
        else if (a == "--keep" && more)
            keep = argv[++i];
        else if (a == "--scale")
            scale = true;
        else if (a == "--verbose")
            verbose = true;
        else if (a.rfind("-platform", 0) == 0 && more)
            ++i;  // Qt's own option
        else {
            std::fprintf(stderr, "usage: %s [--runs N] [--gap-ms MS] [--verbose] [--keep FILE] [--scale]\n",
                         argv[0]);
            return 2;
        }
    }
    TBenchApplication app(argc, argv);

    char pattern[] = "/tmp/zoren-bench-editor-XXXXXX";
    if (!mkdtemp(pattern)) return 1;
    const std::string folder = pattern;
    const std::string path = folder + "/mqtt.json";
    const std::string text = ConfigurationText(1024 * 1024);
    std::ofstream(path, std::ios::binary) << text;
    if (!keep.empty()) std::ofstream(keep, std::ios::binary) << text;
    {
        // A document the editor could not read would stop the run at its error message.
        TJSONValue root;
        DEVICE_LIST blocks;
        try {
            ReadConfigurationDocument(path, root, blocks);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "generated document unreadable: %s\n", e.what());
            return 1;
        }
        if (verbose) std::fprintf(stderr, "document: %zu bytes, %d blocks\n", text.size(), blocks.Count());
    }

    int failures = 0;
    struct Variant {
        const char* name;
        bool whole;
    };
    for (const Variant& v : {Variant{"editor-open-1mb", true}, Variant{"editor-open-1mb-lazy", false}}) {
        OpenOurs(app, path, v.whole);
        OpenPeer(app, path, v.whole);
        std::vector<double> ours, peer, ourCpu, peerCpu;
        for (int r = 0; r < runs; ++r) {
            for (int k = 0; k < 2; ++k) {
                const bool mine = (r + k) % 2 == 0;
                Settle(gapMs);
                const Sample t = mine ? OpenOurs(app, path, v.whole) : OpenPeer(app, path, v.whole);
                if (t.wall < 0) {
                    ++failures;
                    std::fprintf(stderr, "%s: %s run %d failed\n", v.name, mine ? "ours" : "peer", r + 1);
                    continue;
                }
                (mine ? ours : peer).push_back(t.wall);
                (mine ? ourCpu : peerCpu).push_back(t.cpu);
                if (verbose)
                    std::fprintf(stderr, "%s %s %.1f ms (cpu %.1f ms)\n", v.name, mine ? "ours" : "peer",
                                 t.wall, t.cpu);
            }
        }
        const double a = Median(ours), b = Median(peer);
        std::printf("%s | ours %.1f ms | QsciLexerJSON %.1f ms | ratio %.2f\n", v.name, a, b,
                    b > 0 ? a / b : 0.0);
        const double ac = Median(ourCpu), bc = Median(peerCpu);
        std::printf("%s-cpu | ours %.1f ms | QsciLexerJSON %.1f ms | ratio %.2f\n", v.name, ac, bc,
                    bc > 0 ? ac / bc : 0.0);
        std::fflush(stdout);
    }
    // How reading and opening a configuration grow with its size (the README's scale table):
    // reading is the file through the JSON reader into the configuration model, opening the
    // editor until its text is painted and fully highlighted.
    if (scale) {
        struct Size {
            const char* name;
            std::size_t bytes;
        };
        for (const Size& z :
             {Size{"10kb", 10 * 1024}, Size{"1mb", 1024 * 1024}, Size{"10mb", 10 * 1024 * 1024}}) {
            const std::string scalePath = folder + "/scale-" + z.name + ".json";
            std::ofstream(scalePath, std::ios::binary) << ConfigurationText(z.bytes);
            std::vector<double> read, readCpu, open, openCpu;
            for (int r = 0; r < std::max(3, runs / 4); ++r) {
                Settle(gapMs);
                const long long start = MonotonicNs(), startCpu = CpuNs();
                {
                    TJSONValue root;
                    DEVICE_LIST blocks;
                    ReadConfigurationDocument(scalePath, root, blocks);
                }
                read.push_back((MonotonicNs() - start) / 1e6);
                readCpu.push_back((CpuNs() - startCpu) / 1e6);
                Settle(gapMs);
                const Sample t = OpenOurs(app, scalePath, true);
                if (t.wall < 0) {
                    ++failures;
                    continue;
                }
                open.push_back(t.wall);
                openCpu.push_back(t.cpu);
            }
            std::printf("scale/config-read-%s | ours %.2f ms | cpu %.2f ms\n", z.name, Median(read),
                        Median(readCpu));
            std::printf("scale/editor-open-%s | ours %.1f ms | cpu %.1f ms\n", z.name, Median(open),
                        Median(openCpu));
            std::fflush(stdout);
        }
    }
    std::filesystem::remove_all(folder);
    return failures == 0 ? 0 : 1;
}
