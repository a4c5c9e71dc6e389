// Ends a run that the system ends (SIGTERM, SIGHUP, SIGINT, a session's end)
// through the same close handling as the main window's close box. The signal
// handler only writes a byte into a pipe; the event loop reads it and closes
// the open modal windows, topmost first, each as its own close box would,
// and then the main window, whose close handling stores the settings.
#pragma once

#include <QObject>
#include <functional>

class QSocketNotifier;

class TRunEnding final : public QObject {
    Q_OBJECT
public:
    // Installs the handlers (a signal ignored at start, as under nohup, stays
    // ignored) and watches the session manager. One instance per process,
    // created before the main window; a signal that arrives earlier waits in the pipe.
    explicit TRunEnding(QObject* parent = nullptr);
    // Restores the handlers that were there before.
    ~TRunEnding() override;
    TRunEnding(const TRunEnding&) = delete;
    TRunEnding& operator=(const TRunEnding&) = delete;

    // Starts the ending; a second request while it runs changes nothing.
    void Request();
    bool Requested() const { return requested_; }
    // Whether a command is still inside a modal window or a menu, so that the
    // register may hold a record that is not confirmed yet.
    static bool CommandRunning();
    // The session manager asks for the data: the settings file is written as
    // the close would write it, unless a command is running (the close that
    // follows the session's end writes it then). The run goes on: the end may be cancelled.
    static void CommitData();

    // How the ending reaches the main window, set by the main window at start-up:
    // its close (whose handling stores the settings) and the settings' write.
    static inline std::function<void()> CloseMainWindow;
    static inline std::function<void()> SaveMainSettings;

private:
    void ReadPipe();
    void Step();

    QSocketNotifier* notifier_ = nullptr;
    bool requested_ = false;
};

// The run's instance while it exists, else null (window tests run without one).
extern TRunEnding* RunEnding;
