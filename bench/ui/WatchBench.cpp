// The broker watch under load: a real mosquitto broker on loopback, the watch window
// (offscreen or on the display given) subscribed to a controller's prefix, and
// mosquitto_sub -v subscribed to the same prefix in the same run. A publisher thread
// sends the stream; we time how long each receiver takes to have all of it, and probe
// the window's event loop with a 5 ms timer for its longest turn meanwhile.
//
//   zoren_bench_watch [--messages 200000] [--topics 100] [--paced-rate 10000] [--runs 3] [--verbose]
//
// Lines read:
//   watch-flood/rate | ours <msg/s> | mosquitto_sub <msg/s> | ratio <x> (goal 0.8)
//   watch-paced-<rate>/longest-turn | ours <ms> | goal 50 ms | met|not met
//   watch-flood/longest-turn | ours <ms> | goal 50 ms | met|not met
//   watch-flood/longest-read-cpu | ours <ms> CPU | goal 50 ms | met|not met  (the longest read
//     turn in the thread's CPU time: the same turn without the preemption a busy machine adds)
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "Median.h"
#include "watch/MqttLoop.h"
#include "watch/MqttSession.h"
#include "watch/gui/TFormWatch.h"

namespace {

bool verbose = false;

int FreePort() {
    const std::string cmd =
        "python3 -c 'import socket; s=socket.socket(); s.bind((\"127.0.0.1\",0)); print(s.getsockname()[1])'";
    FILE* p = ::popen(cmd.c_str(), "r");
    int port = 0;
    if (p && std::fscanf(p, "%d", &port) != 1) port = 0;
    if (p) ::pclose(p);
    return port;
}

// Forks and runs args in the child with both its standard output and its error sent to out; exit
// status 127 when execvp fails. The parent gets the child's pid at once, without waiting for it to
// start.
pid_t Spawn(std::vector<std::string> args, const char* out = "/dev/null") {
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int fd = ::open(out, O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(fd, STDOUT_FILENO);
        ::dup2(fd, STDERR_FILENO);
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    return pid;
}

double NowMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Sends count messages over topics, at rate a second (0: as fast as the socket takes them).
void Publish(int port, long count, int topics, int rate) {
    TBrokerAddress broker;
    broker.Host = "127.0.0.1";
    broker.Port = port;
    TMqttSession pub(broker, {}, {});
    std::string error;
    if (!pub.Start(error)) return;
    RunMqttLoop(pub, [&] { return pub.State() == TMqttState::Connected; }, 10);
    const double start = NowMs();
    std::vector<std::string> names;
    for (int t = 0; t < topics; ++t) names.push_back("bench/1/T" + std::to_string(t) + "/VAL");
    for (long i = 0; i < count; ++i) {
        pub.Publish(names[std::size_t(i % topics)], std::to_string(i % 1000), 0, false, error);
        if (i % 50 == 49) {
            RunMqttLoop(pub, [&] { return !pub.WantWrite(); }, 1);
            if (rate > 0)
                while (NowMs() - start < double(i) * 1000.0 / rate) std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }
    RunMqttLoop(pub, [&] { return !pub.WantWrite(); }, 5);
    pub.Stop();
}

// Times are in ms from the start of the stream; complete only when every receiver finished within
// the run's cap.
struct RunResult {
    double oursMs = 0, subMs = 0, longestTurnMs = 0, readingCpuMs = 0;
    bool complete = false;
};

// The window is built fresh each run and waits up to 10 s for its session to connect.
RunResult RunOnce(int port, const ZOREN_OBJECT& controller, long messages, int topics, int rate, bool withSub) {
    RunResult r;
    TFormWatch form(nullptr, controller);
    form.show();
    QElapsedTimer wait;
    wait.start();
    while (form.Session()->State() != TMqttState::Connected && wait.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    pid_t sub = -1;
    if (withSub) {
        // With -C the tool exits after that many messages, so its exit time is the moment it had
        // the whole stream.
        sub = Spawn({"mosquitto_sub", "-h", "127.0.0.1", "-p", std::to_string(port), "-v", "-t", "bench/1/#", "-C",
                     std::to_string(messages)});
        // mosquitto_sub says nothing when it is subscribed; give it time to be.
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 500) QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    // The probe fires every 5 ms; anything beyond 5 ms since its last firing is a turn the loop
    // spent elsewhere. A firing 37 ms after the last one records 32 ms.
    double lastProbe = NowMs();
    double longest = 0;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const double now = NowMs();
        longest = std::max(longest, now - lastProbe - 5);
        lastProbe = now;
    });
    probe.start(5);
    const double start = NowMs();
    std::atomic<double> subDone{0};
    std::thread subWaiter;
    if (sub > 0)
        subWaiter = std::thread([&] {
            int status = 0;
            ::waitpid(sub, &status, 0);
            subDone = NowMs();
        });
    std::thread publisher([&] { Publish(port, messages, topics, rate); });
    double oursDone = 0;
    // Counts only what arrives from here on, so messages the model already holds are not taken for
    // the stream.
    const long long base = form.Model()->Messages();
    // At most 120 s; the loop ends once the window has the stream and the tool, if any, has
    // exited.
    while (NowMs() - start < 120000) {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        if (!oursDone && form.Model()->Messages() - base >= messages) oursDone = NowMs();
        if (oursDone && (sub <= 0 || subDone > 0)) break;
    }
    publisher.join();
    if (sub > 0) {
        // A tool still running is killed so that the waiter's waitpid returns and the join does
        // not block.
        if (subDone == 0) ::kill(sub, SIGKILL);
        subWaiter.join();
    }
    r.complete = oursDone > 0 && (sub <= 0 || subDone > 0);
    // When a receiver never finished its time is 0 and this difference is negative; main uses the
    // times only from complete runs.
    r.oursMs = oursDone - start;
    r.subMs = subDone - start;
    r.longestTurnMs = longest;
    double readingCpu = 0;
    // The window's own longest read turn: wall time is returned and thread CPU time written
    // through the pointer. Only the CPU figure goes into the result; the wall time is printed in
    // verbose mode.
    const double reading = form.TakeLongestTurnMs(&readingCpu);
    r.readingCpuMs = readingCpu;
    if (verbose)
        std::fprintf(stderr,
                     "run: ours %.0f ms, mosquitto_sub %.0f ms, longest turn %.1f ms (reading %.1f ms, %.1f ms CPU), "
                     "received %lld%s\n",
                     r.oursMs, r.subMs, r.longestTurnMs, reading, readingCpu, form.Model()->Messages() - base,
                     r.complete ? "" : " (incomplete)");
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    long messages = 200000;
    int topics = 100, pacedRate = 10000, runs = 3;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Reads the following argument as a number, 0 when there is none or it is not numeric.
        auto next = [&] { return i + 1 < argc ? std::atol(argv[++i]) : 0L; };
        if (a == "--messages") messages = next();
        else if (a == "--topics") topics = int(next());
        else if (a == "--paced-rate") pacedRate = int(next());
        else if (a == "--runs") runs = int(next());
        else if (a == "--verbose") verbose = true;
    }
    QApplication app(argc, argv);
    // One folder per process id, for the broker's configuration and log and the controller's
    // document.
    const std::string dir = (std::filesystem::temp_directory_path() / ("zoren-watch-bench-" + std::to_string(::getpid()))).string();
    std::filesystem::create_directories(dir);
    const int port = FreePort();
    {
        std::ofstream conf(dir + "/mosquitto.conf");
        conf << "listener " << port << " 127.0.0.1\nallow_anonymous true\npersistence false\n"
             << "max_queued_messages 0\n" << (::getuid() == 0 ? "user root\n" : "");
    }
    const pid_t broker = Spawn({"mosquitto", "-c", dir + "/mosquitto.conf"}, (dir + "/broker.log").c_str());
    // No readiness check: the broker gets 500 ms to open its listener.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    {
        // The document lies in the folder set as the controller's Path below, and names the bench
        // broker.
        std::ofstream doc(dir + "/mqtt.json");
        doc << R"({"mqtt":{"host":"127.0.0.1","port":)" << port
            << R"(,"willTopic":"bench/1/status"},"buildings":[{"devices":[{"type":"SYS","topics":{"T0":{"VAL":{"r":1}}}}]}]})";
    }
    ZOREN_OBJECT controller;
    controller.Name = "bench";
    controller.Path = dir;

    std::vector<double> ratio, oursRate, subRate, floodTurn, pacedTurn, floodReadingCpu;
    for (int run = 0; run < runs; ++run) {
        // A flood run (rate 0) against the tool, then a paced run without it, in each round; both
        // use the same broker.
        const RunResult flood = RunOnce(port, controller, messages, topics, 0, true);
        if (flood.complete) {
            // 200000 messages in 4000 ms give 50000 msg/s. The ratio is the tool's time over ours,
            // that is our rate over the tool's: 3000 ms against 4000 ms gives 0.75, short of the
            // 0.8 goal.
            oursRate.push_back(messages * 1000.0 / flood.oursMs);
            subRate.push_back(messages * 1000.0 / flood.subMs);
            ratio.push_back(flood.subMs / flood.oursMs);
        }
        // The longest turns are kept from incomplete runs too.
        floodTurn.push_back(flood.longestTurnMs);
        floodReadingCpu.push_back(flood.readingCpuMs);
        // Three seconds' worth at the paced rate: 10000 msg/s gives 30000 messages.
        const RunResult paced = RunOnce(port, controller, pacedRate * 3L, topics, pacedRate, false);
        pacedTurn.push_back(paced.longestTurnMs);
    }
    ::kill(broker, SIGTERM);
    ::waitpid(broker, nullptr, 0);
    // The broker is stopped and awaited before its folder is removed.
    std::filesystem::remove_all(dir);

    std::printf("watch-flood-%ld/rate | ours %.0f msg/s | mosquitto_sub %.0f msg/s | ratio %.2f (goal 0.8) | %s\n",
                messages, Median(oursRate), Median(subRate), Median(ratio),
                ratio.empty() ? "incomplete" : Median(ratio) >= 0.8 ? "met" : "not met");
    std::printf("watch-flood-%ld/longest-turn | ours %.1f ms | goal 50 ms | %s\n", messages, Median(floodTurn),
                Median(floodTurn) <= 50 ? "met" : "not met");
    std::printf("watch-flood-%ld/longest-read-cpu | ours %.1f ms CPU | goal 50 ms | %s\n", messages,
                Median(floodReadingCpu), Median(floodReadingCpu) <= 50 ? "met" : "not met");
    std::printf("watch-paced-%d/longest-turn | ours %.1f ms | goal 50 ms | %s\n", pacedRate, Median(pacedTurn),
                Median(pacedTurn) <= 50 ? "met" : "not met");
    return 0;
}
