// Serves an MQTT session from the Qt event loop: socket notifiers for reading
// and writing and a timer for keep-alive and reconnects, so every event of the
// session arrives on the thread that owns this object.
#pragma once

#include <QObject>
#include <QTimer>

#include <memory>

class QSocketNotifier;
class TMqttSession;

class TMqttQtDriver final : public QObject {
public:
    TMqttQtDriver(TMqttSession& session, QObject* parent);
    ~TMqttQtDriver() override;

    // Re-arms the notifiers after a call that may have changed the socket or queued
    // something to send (Start, Publish, Stop).
    void Refresh();
    // The longest time one turn of serving took since the last call, in milliseconds of
    // wall time; cpuMs, when given, gets the longest in this thread's CPU time (what a busy
    // machine's preemption does not inflate).
    double TakeLongestTurnMs(double* cpuMs = nullptr);

private:
    void Readable();
    void Writable();
    void Ticked();
    void Arm();
    void Measure(double ms, double cpuMs);

    TMqttSession& session_;
    std::unique_ptr<QSocketNotifier> read_, write_;
    int armedSocket_ = -1;
    unsigned armedGeneration_ = ~0u;
    QTimer tick_;
    double longestMs_ = 0, longestCpuMs_ = 0;
};
