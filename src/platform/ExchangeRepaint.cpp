#include "platform/ExchangeRepaint.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

#include "platform/HttpClient.h"

namespace {

bool IsUserInput(QEvent::Type type) {
    switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            return true;
        default:
            return false;
    }
}

// A busy window paints about forty times a second at most; the poll comes far more often.
constexpr auto kPollInterval = std::chrono::milliseconds(25);

}  // namespace

TExchangeRepaint::TExchangeRepaint(THttpClient& client, QWidget* inputWindow)
    : client_(client), inputWindow_(inputWindow) {
    client_.OnPoll = [this] { Poll(); };
    if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
}

TExchangeRepaint::~TExchangeRepaint() {
    client_.OnPoll = nullptr;
    if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
}

void TExchangeRepaint::Poll() {
    const auto now = std::chrono::steady_clock::now();
    if (now - last_ < kPollInterval) return;
    last_ = now;
    // Only the input window takes input; a queued click elsewhere would start
    // another command inside this one, so it waits for the exchange's end.
    QCoreApplication::processEvents(inputWindow_ ? QEventLoop::AllEvents
                                                 : QEventLoop::ExcludeUserInputEvents);
}

bool TExchangeRepaint::eventFilter(QObject* watched, QEvent* event) {
    const bool close = event->type() == QEvent::Close;
    if (!close && !IsUserInput(event->type())) return false;
    if (inputWindow_) {
        // Events reach the window system's window first, then its widgets.
        if (auto* widget = qobject_cast<QWidget*>(watched); widget && widget->window() == inputWindow_)
            return false;
        if (auto* window = qobject_cast<QWindow*>(watched); window && window == inputWindow_->windowHandle())
            return false;
    }
    // Closing the main window here would end the run under the running command.
    if (close) event->ignore();
    return true;
}
