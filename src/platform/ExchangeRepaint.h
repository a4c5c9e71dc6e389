// Keeps the windows painted while an HTTP exchange blocks the user-interface
// thread, without letting the user start anything in the middle of it.
#pragma once

#include <QObject>
#include <QPointer>
#include <chrono>

class QWidget;
class THttpClient;

// While alive, the client's poll event processes paint and window-system
// events but no user input: input for the windows stays queued until the
// exchange ends, and requests to close a window are refused meanwhile.
// inputWindow, when given, is the one window that does take input during the
// exchange (the download window, whose "Прервать" and close box cancel it).
class TExchangeRepaint final : public QObject {
public:
    explicit TExchangeRepaint(THttpClient& client, QWidget* inputWindow = nullptr);
    ~TExchangeRepaint() override;
    TExchangeRepaint(const TExchangeRepaint&) = delete;
    TExchangeRepaint& operator=(const TExchangeRepaint&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Poll();

    THttpClient& client_;
    QPointer<QWidget> inputWindow_;
    std::chrono::steady_clock::time_point last_{};
};
