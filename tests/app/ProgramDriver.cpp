// The program as main() runs it, for the tests that end it from outside, with
// a few commands on stdin that stand in for the engineer (one per line, each
// answered with one line on stdout):
//   add NAME    "Добавить ..." through the real editor dialog, NAME typed, OK; "added <count>"
//   open NAME   the same dialog, NAME typed, left open; "dialog", then "closed <count>" once it closes
//   width C W   column C of the table made W pixels wide (stored only by the close); "width"
//   edit FILE   the configuration editor over FILE, a text typed, left open; "editor",
//               then "edited" once it closes
//   quit        the application's quit, as a session's end delivers it
// "ready" once the event loop runs. Test-only: the shipped program reads no input.
#include <unistd.h>

#include <QLineEdit>
#include <QPushButton>
#include <QSocketNotifier>
#include <QTimer>
#include <QTreeWidget>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "app/TApplication.h"
#include "app/TFormZorenMain.h"
#include "app/TRunEnding.h"
#include "editor/TFormJsonEditor.h"
#include "history/HistoryRecording.h"
#include "registry/TFormEditor.h"
#include "registry/ZOREN_OBJECT_LIST.h"
#include "support/ModalAnswerer.h"

namespace {

void Reply(const std::string& line) {
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

void AddThroughDialog(TFormZorenMain& window, const QString& name, bool confirm) {
    ModalAnswerer answerer;
    answerer.Then([name, confirm](QWidget* modal) {
        auto* editor = static_cast<TFormEditor*>(modal);
        editor->EditName->setText(name);
        if (confirm)
            editor->ButtonOK->click();
        else
            Reply("dialog");
    });
    window.mAddClick();
    Reply(std::string(confirm ? "added " : "closed ") + std::to_string(ObjectList.Count()));
}

void EditLeftOpen(TFormZorenMain& window, const std::string& file) {
    TFormJsonEditor editor(&window, nullptr);
    editor.FilePath = file;
    ModalAnswerer answerer;
    answerer.Then([](QWidget* modal) {
        auto* shown = static_cast<TFormJsonEditor*>(modal);
        shown->SetEditorText("{\"typed\": 1}");
        shown->TextChanged = true;
        Reply("editor");
    });
    editor.exec();
    Reply("edited");
}

void Run(TFormZorenMain& window, const std::string& line) {
    const std::size_t space = line.find(' ');
    const std::string command = line.substr(0, space);
    const std::string rest = space == std::string::npos ? std::string() : line.substr(space + 1);
    if (command == "add" || command == "open") {
        AddThroughDialog(window, QString::fromStdString(rest), command == "add");
    } else if (command == "edit") {
        EditLeftOpen(window, rest);
    } else if (command == "width") {
        const std::size_t gap = rest.find(' ');
        window.ListView1->setColumnWidth(std::atoi(rest.c_str()), std::atoi(rest.c_str() + gap + 1));
        Reply("width");
    }
}

}  // namespace

int main(int argc, char* argv[]) {
    if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    TApplication app(argc, argv);
    InstallHistoryRecording();
    QApplication::setApplicationName(QStringLiteral("ZorEN_MQTT"));
    TRunEnding ending;
    auto window = std::make_unique<TFormZorenMain>();
    FormZorenMain = window.get();
    window->show();

    // One command at a time, as the engineer works; "quit" at once, whatever runs.
    std::string pending;
    std::deque<std::string> queue;
    bool busy = false;
    std::function<void()> pump = [&] {
        if (busy || queue.empty()) return;
        const std::string line = queue.front();
        queue.pop_front();
        busy = true;
        Run(*window, line);
        busy = false;
        QTimer::singleShot(0, window.get(), pump);
    };
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char bytes[256];
        const ssize_t n = ::read(STDIN_FILENO, bytes, sizeof bytes);
        if (n <= 0) {
            input.setEnabled(false);
            return;
        }
        pending.append(bytes, static_cast<std::size_t>(n));
        for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
            std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            if (line == "quit")
                QCoreApplication::quit();
            else
                queue.push_back(std::move(line));
        }
        // Outside the notifier: a command may run a modal window's loop.
        QTimer::singleShot(0, window.get(), pump);
    });
    QTimer::singleShot(0, [] { Reply("ready"); });
    QApplication::exec();
    Reply("ended");
    return 0;
}
