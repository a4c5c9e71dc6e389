// zoren-sim: a ZOREN-RF controller and the update server on 127.0.0.1, for
// trying the configurator and for its tests.
#include <pthread.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <memory>
#include <thread>

#include "ControllerSimulator.h"
#include "FleetSimulator.h"
#include "SampleDocument.h"
#include "SimMqtt.h"
#include "SimOptions.h"
#include "platform/Cp1251.h"
#include "platform/FileSystem.h"
#include "registry/ZOREN_OBJECT_LIST.h"
#include "storage/TFastIniFile.h"

namespace {

// A settings file whose register lists the fleet, each controller's folder beside
// the file, as the configurator's controller editor would have made it.
bool WriteFleetRegister(const std::string& file, const std::vector<FleetController>& fleet,
                        std::string& error) {
    // Refusing an existing file means an earlier register is never overwritten.
    const std::string model = fs1251::ModelPath(file);
    if (fs1251::FileExists(model)) {
        error = file + " exists; give a new file";
        return false;
    }
    const std::size_t slash = model.rfind('/');
    // The folder keeps its trailing slash, so "a/b.ini" gives "a/" and paths such as
    // "a/Objects/…". A bare file name gives relative "Objects/…" paths.
    const std::string folder = slash == std::string::npos ? std::string() : model.substr(0, slash + 1);
    ZOREN_OBJECT_LIST list;
    for (std::size_t i = 0; i < fleet.size(); ++i) {
        ZOREN_OBJECT* c = list.New();
        char number[24];
        // The three-digit numbers start at 001, so names sort in fleet order up to 999
        // controllers.
        std::snprintf(number, sizeof number, "%03zu", i + 1);
        c->Name = std::string("Контроллер "_w) + number;
        c->Ip = "127.0.0.1:" + std::to_string(fleet[i].port);
        c->Path = folder + "Objects/" + FolderName(c->Name);
        // A controller that refuses writes is labelled write-refused even if it would also keep
        // its old document.
        c->Comment = std::string("симулятор: "_w) + SimFaultName(fleet[i].fault) +
                     (fleet[i].refusesWrites ? ", write-refused" : fleet[i].keepsOld ? ", write-stale" : "");
        // Each controller gets its own MQTT id, from 1000 upward, and index 1.
        c->MqttId = 1000 + static_cast<int>(i);
        c->MqttIndex = 1;
    }
    TFastIniFile ini(model, true);
    list.Save(ini);
    if (!ini.Save()) {
        error = "cannot write " + file;
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    SimOptions options;
    std::string error;
    std::vector<std::string> args(argv + 1, argv + argc);
    SimMqttOptions mqttOptions;
    // MQTT options are taken out first; ParseSimOptions would otherwise reject them as unknown.
    // Exit code 2 marks a command-line error.
    if (!ExtractSimMqttOptions(args, mqttOptions, error) || !ParseSimOptions(args, options, error)) {
        std::fprintf(stderr, "zoren-sim: %s\n%s%s", error.c_str(), kSimUsage, kSimMqttUsage);
        return 2;
    }
    if (options.help) {
        std::fputs(kSimUsage, stdout);
        std::fputs(kSimMqttUsage, stdout);
        return 0;
    }

    // The signals are taken by one waiting thread, so the server's threads
    // never see them and stopping is an ordinary call.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    // The mask is set before any thread starts, so every thread created later inherits it. Only
    // sigwait then receives SIGTERM and SIGINT.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // With SIGPIPE ignored, writing to a socket the peer has closed returns an error instead of
    // ending the process.
    std::signal(SIGPIPE, SIG_IGN);

    if (options.fleet > 0) {
        FleetSimOptions fleet;
        fleet.count = options.fleet;
        fleet.basePort = options.port;
        fleet.document = std::string(kSampleDocument);
        if (!options.documentFile.empty() &&
            !fs1251::ReadWholeFile(fs1251::ModelPath(options.documentFile), fleet.document, error)) {
            std::fprintf(stderr, "zoren-sim: cannot read %s: %s\n", options.documentFile.c_str(),
                         error.c_str());
            return 1;
        }
        fleet.refused = options.refused;
        fleet.silent = options.silent;
        fleet.slow = options.slow;
        fleet.auth = options.auth;
        fleet.error = options.error;
        fleet.reset = options.reset;
        fleet.slowRate = options.slowRate;
        // A percentage is rounded down: 25% of a 30-controller fleet gives 7.
        fleet.writeRefused =
            options.writeRefusedPercent ? options.fleet * options.writeRefused / 100 : options.writeRefused;
        fleet.writeStale = options.writeStale;
        // Without --login the fleet keeps its own credentials.
        if (!options.login.empty()) {
            fleet.login = options.login;
            fleet.password = options.password;
        }
        FleetSimulator sim(fleet);
        if (!sim.Start(error)) {
            std::fprintf(stderr, "zoren-sim: %s\n", error.c_str());
            return 1;
        }
        if (!options.registerFile.empty() &&
            !WriteFleetRegister(options.registerFile, sim.Controllers(), error)) {
            std::fprintf(stderr, "zoren-sim: %s\n", error.c_str());
            return 1;
        }
        // The numbers printed here, 1 up, are the same numbers the publisher uses below.
        for (std::size_t i = 0; i < sim.Controllers().size(); ++i)
            std::printf("controller %zu 127.0.0.1:%d %s%s\n", i + 1, sim.Controllers()[i].port,
                        SimFaultName(sim.Controllers()[i].fault),
                        sim.Controllers()[i].refusesWrites ? " write-refused"
                        : sim.Controllers()[i].keepsOld    ? " write-stale"
                                                           : "");
        std::unique_ptr<SimMqttPublisher> publisher;
        if (mqttOptions.enabled) {
            publisher = std::make_unique<SimMqttPublisher>(mqttOptions);
            // Controllers that refuse connections get no MQTT session.
            for (std::size_t i = 0; i < sim.Controllers().size(); ++i)
                if (sim.Controllers()[i].fault != TSimFault::Refused)
                    publisher->SetDocument(int(i) + 1, sim.Controllers()[i].document);
            // An accepted write is published from then on, as a real controller would.
            sim.SetAcceptedHook([p = publisher.get()](std::size_t i, const std::string& document) {
                // Hook index i maps to controller number i+1, matching the initial SetDocument
                // calls.
                p->SetDocument(int(i) + 1, document);
            });
        }
        std::printf("fleet of %d controllers ready\n", options.fleet);
        std::fflush(stdout);
        int signal = 0;
        // Blocks until SIGTERM or SIGINT arrives.
        sigwait(&stopSignals, &signal);
        sim.Stop();
        std::printf("served %zu replies\n", sim.Served());
        return 0;
    }

    ControllerSimulator sim(options);
    if (!sim.LoadDocument(error)) {
        std::fprintf(stderr, "zoren-sim: %s\n", error.c_str());
        return 1;
    }
    const int port = sim.Bind();
    if (port < 0) {
        std::fprintf(stderr, "zoren-sim: cannot listen on 127.0.0.1:%d\n", options.port);
        return 1;
    }
    std::unique_ptr<SimMqttPublisher> publisher;
    if (mqttOptions.enabled) {
        publisher = std::make_unique<SimMqttPublisher>(mqttOptions);
        publisher->SetDocument(1, sim.Document());
        sim.OnAccepted = [&publisher](const std::string& document) { publisher->SetDocument(1, document); };
    }
    std::printf("listening on 127.0.0.1:%d\n", port);
    std::fflush(stdout);

    std::atomic<bool> done = false;
    std::thread waiter([&] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        // A stop that comes before the server loop starts is lost: repeat it.
        while (!done) {
            sim.Stop();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    const bool served = sim.Run();
    done = true;
    // Run() may also end without a signal; wake the waiter then.
    pthread_kill(waiter.native_handle(), SIGTERM);
    waiter.join();
    return served ? 0 : 1;
}
