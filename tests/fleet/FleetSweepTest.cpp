// The window's start-up sweep of interrupted saves runs while whole-register reads
// (of this process or of zoren-cli) are saving beside the same files.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "FleetSim.h"
#include "exchange/ConfigExchange.h"
#include "platform/SaveLeftovers.h"
#include "support/TempDir.h"

namespace {

// A sweep during `read --all` made 94 of 1,200 reads fail with "No such file or directory":
// it removed the temporary files the reads were about to rename.
TEST(FleetSweep, ASweepDuringAReadMakesNoReadFail) {
    TempDir home;
    FleetSimulator sim(District(300));
    std::string error;
    ASSERT_TRUE(sim.Start(error)) << error;
    const std::vector<ZOREN_OBJECT> reg = RegisterOf(sim, home.Path());
    std::atomic<bool> reading{true};
    std::atomic<int> sweeps{0};
    std::thread sweeper([&] {
        while (reading) {
            for (const ZOREN_OBJECT& c : reg) fs1251::RemoveSaveLeftovers(ConfigurationFile(c.Path));
            ++sweeps;
        }
    });
    TFleetProgress progress(TFleetMode::Read, reg);
    {
        TFleetRun run(TFleetMode::Read, reg, 16);
        Drain(run, progress);
    }
    reading = false;
    sweeper.join();
    EXPECT_GT(sweeps.load(), 0);
    EXPECT_EQ(progress.Succeeded(), reg.size());
    for (std::size_t row = 0; row < reg.size(); ++row)
        EXPECT_EQ(progress.Rows()[row].outcome.error, "") << reg[row].Name;
}

}  // namespace
