// Timing a window to the end of its paint, as both editor benchmarks do.
#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <ctime>

inline long long ClockNs(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}
inline long long MonotonicNs() { return ClockNs(CLOCK_MONOTONIC); }
inline long long CpuNs() { return ClockNs(CLOCK_PROCESS_CPUTIME_ID); }
inline long long ThreadCpuNs() { return ClockNs(CLOCK_THREAD_CPUTIME_ID); }

// Notes the end of the first paint event of one widget after paintedAt is cleared.
class TBenchApplication final : public QApplication {
public:
    using QApplication::QApplication;
    QObject* watched = nullptr;
    long long paintedAt = 0;
    long long paintedCpu = 0;        // CPU of the whole process by then
    long long paintedThreadCpu = 0;  // CPU of the window thread by then
    bool notify(QObject* receiver, QEvent* event) override {
        const bool result = QApplication::notify(receiver, event);
        if (receiver == watched && event->type() == QEvent::Paint && paintedAt == 0) {
            paintedAt = MonotonicNs();
            paintedCpu = CpuNs();
            paintedThreadCpu = ThreadCpuNs();
        }
        return result;
    }
};

// Runs the event loop until the watched widget has painted; false after 10 s.
inline bool WaitForPaint(TBenchApplication& app) {
    QElapsedTimer waited;
    waited.start();
    QTimer wakeUp;  // so that the time-out is seen even when no event comes
    wakeUp.start(100);
    while (app.paintedAt == 0) {
        if (waited.elapsed() > 10000) return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// Runs the event loop for ms milliseconds.
inline void Settle(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}
