/*
 * Each handler calls the session first, then Arm, which rebuilds the notifiers when the socket or
 * its generation changed and enables the write notifier only while the session wants to write. The
 * single-shot timer is always restarted with the delay that the session's Tick returns. Readable
 * turns are timed in wall and thread CPU time, and the maxima are kept until TakeLongestTurnMs
 * reads and resets them.
 */
#include "watch/gui/TMqttQtDriver.h"

#include <QSocketNotifier>

#include <algorithm>
#include <chrono>
#include <ctime>

#include "watch/MqttSession.h"

TMqttQtDriver::TMqttQtDriver(TMqttSession& session, QObject* parent) : QObject(parent), session_(session) {
    tick_.setSingleShot(true);
    connect(&tick_, &QTimer::timeout, this, &TMqttQtDriver::Ticked);
    // The first Tick runs as soon as the event loop turns, before any socket exists.
    tick_.start(0);
}

TMqttQtDriver::~TMqttQtDriver() = default;

void TMqttQtDriver::Refresh() {
    Arm();
    // A tick already due within 50 ms is left alone; a farther one, say 3000 ms, is pulled forward
    // to now.
    if (!tick_.isActive() || tick_.remainingTime() > 50) tick_.start(0);
}

double TMqttQtDriver::TakeLongestTurnMs(double* cpuMs) {
    const double ms = longestMs_;
    if (cpuMs) *cpuMs = longestCpuMs_;
    // Each call reports only the turns since the previous call.
    longestMs_ = longestCpuMs_ = 0;
    return ms;
}

void TMqttQtDriver::Measure(double ms, double cpuMs) {
    longestMs_ = std::max(longestMs_, ms);
    longestCpuMs_ = std::max(longestCpuMs_, cpuMs);
}

namespace {

double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

}  // namespace

// A socket that was closed and a new one that got its number look alike to the
// notifier; the session's generation tells them apart.
void TMqttQtDriver::Arm() {
    const int socket = session_.Socket();
    if (socket != armedSocket_ || session_.Generation() != armedGeneration_) {
        // The old notifiers go before new ones watch a descriptor that may carry the same number.
        read_.reset();
        write_.reset();
        armedSocket_ = socket;
        armedGeneration_ = session_.Generation();
        if (socket >= 0) {
            read_ = std::make_unique<QSocketNotifier>(socket, QSocketNotifier::Read);
            connect(read_.get(), &QSocketNotifier::activated, this, &TMqttQtDriver::Readable);
            write_ = std::make_unique<QSocketNotifier>(socket, QSocketNotifier::Write);
            connect(write_.get(), &QSocketNotifier::activated, this, &TMqttQtDriver::Writable);
        }
    }
    // A connected socket is nearly always writable, so an enabled write notifier would fire on
    // every loop turn.
    if (write_) write_->setEnabled(session_.WantWrite());
}

void TMqttQtDriver::Readable() {
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = ThreadCpuMs();
    session_.HandleReadable(10);
    Arm();
    Measure(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count(),
            ThreadCpuMs() - cpuStart);
}

void TMqttQtDriver::Writable() {
    session_.HandleWritable();
    Arm();
}

void TMqttQtDriver::Ticked() {
    const int next = session_.Tick();
    Arm();
    // Tick's return value is the delay, in milliseconds, until the next tick.
    tick_.start(next);
}
