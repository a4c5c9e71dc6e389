/*
 * Builds on the instance channel: the first window listens on the data folder's channel, and each
 * accepted call brings it forward, restoring it when minimised. The listener is a child of the
 * window, so the channel closes when the window goes. A later run calls the holder through
 * CallHolderWindow.
 */
#include "app/RaiseOnCall.h"

#include <QSocketNotifier>
#include <QWidget>

#include "platform/InstanceChannel.h"

namespace {

// Owns the listening descriptor; a child of the window, so it goes with it.
class TRaiseListener final : public QObject {
public:
    TRaiseListener(QWidget* window, int fd) : QObject(window), fd_(fd) {
        auto* notifier = new QSocketNotifier(qintptr(fd), QSocketNotifier::Read, this);
        connect(notifier, &QSocketNotifier::activated, this, [window, fd] {
            // A wake-up that yields no accepted call leaves the window where it is.
            if (!AcceptInstanceCalls(fd)) return;
            if (window->isMinimized()) window->showNormal();
            window->raise();
            window->activateWindow();
        });
    }
    ~TRaiseListener() override { CloseInstanceChannel(fd_); }

private:
    int fd_;
};

}  // namespace

void AnswerRaiseCalls(QWidget* window, const std::string& dataFolder) {
    const int fd = ListenInstanceChannel(dataFolder);
    // A negative descriptor means no channel, and then no listener is made.
    if (fd >= 0) new TRaiseListener(window, fd);
}

bool CallHolderWindow(const std::string& dataFolder) { return CallInstanceChannel(dataFolder); }
