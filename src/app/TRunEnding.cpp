#include "app/TRunEnding.h"

#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <array>
#include <cerrno>
#include <csignal>

TRunEnding* RunEnding = nullptr;

namespace {

constexpr std::array<int, 3> kSignals = {SIGTERM, SIGHUP, SIGINT};
std::array<struct sigaction, kSignals.size()> previous{};
std::array<bool, kSignals.size()> installed{};
// The pipe lives as long as the process: a handler still running on another
// thread while an instance is torn down writes into it, never into a number
// that close() freed and open() handed to some other file.
int pipeFds[2] = {-1, -1};
volatile sig_atomic_t writeFd = -1;

extern "C" void OnTerminationSignal(int) {
    const int saved = errno;
    const unsigned char byte = 1;
    if (writeFd >= 0) {
        ssize_t written = ::write(writeFd, &byte, 1);  // a full pipe already holds a request
        (void)written;
    }
    errno = saved;
}

bool OpenPipe() {
    if (pipeFds[0] < 0 && ::pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) == 0) writeFd = pipeFds[1];
    return pipeFds[0] >= 0;
}

// Drops what a signal left for an earlier instance.
void DrainPipe() {
    unsigned char bytes[16];
    while (::read(pipeFds[0], bytes, sizeof bytes) > 0) {
    }
}

}  // namespace

TRunEnding::TRunEnding(QObject* parent) : QObject(parent) {
    RunEnding = this;
    if (OpenPipe()) {
        DrainPipe();
        notifier_ = new QSocketNotifier(pipeFds[0], QSocketNotifier::Read, this);
        connect(notifier_, &QSocketNotifier::activated, this, &TRunEnding::ReadPipe);
        for (std::size_t i = 0; i < kSignals.size(); ++i) {
            struct sigaction now {};
            if (::sigaction(kSignals[i], nullptr, &now) != 0 || now.sa_handler == SIG_IGN) continue;
            struct sigaction action {};
            action.sa_handler = OnTerminationSignal;
            sigemptyset(&action.sa_mask);
            // A second signal of the kind ends the program at once, should the close itself hang.
            action.sa_flags = SA_RESTART | SA_RESETHAND;
            installed[i] = ::sigaction(kSignals[i], &action, &previous[i]) == 0;
        }
    }
#if QT_CONFIG(sessionmanager)
    connect(qApp, &QGuiApplication::commitDataRequest, this, [] { CommitData(); });
#endif
}

TRunEnding::~TRunEnding() {
    for (std::size_t i = 0; i < kSignals.size(); ++i)
        if (installed[i]) ::sigaction(kSignals[i], &previous[i], nullptr);
    installed.fill(false);
    delete notifier_;
    if (RunEnding == this) RunEnding = nullptr;
}

void TRunEnding::ReadPipe() {
    DrainPipe();
    Request();
}

void TRunEnding::Request() {
    if (requested_) return;
    requested_ = true;
    // Not from inside whatever handler asked: the loop that runs a modal window must see it first.
    QTimer::singleShot(0, this, &TRunEnding::Step);
}

bool TRunEnding::CommandRunning() {
    // QApplication::exec is level 1; a modal window's or a menu's loop is above it.
    return QApplication::activeModalWidget() || QApplication::activePopupWidget() ||
           QThread::currentThread()->loopLevel() > 1;
}

void TRunEnding::Step() {
    QWidget* top = QApplication::activePopupWidget();
    if (!top) top = QApplication::activeModalWidget();
    if (top) {
        top->close();
        // A dialog that refuses its close box still goes, as Cancel would.
        if (auto* dialog = qobject_cast<QDialog*>(top); dialog && dialog->isVisible()) dialog->reject();
        QTimer::singleShot(0, this, &TRunEnding::Step);
        return;
    }
    if (CommandRunning()) {
        // The command whose window just closed has not returned yet.
        QTimer::singleShot(10, this, &TRunEnding::Step);
        return;
    }
    if (CloseMainWindow) CloseMainWindow();
    // Windows without an owner (the download window) do not keep the program alive.
    QCoreApplication::quit();
}

void TRunEnding::CommitData() {
    if (SaveMainSettings && !CommandRunning()) SaveMainSettings();
}
