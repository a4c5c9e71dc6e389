// The run's signal pipe across instances: a signal taken by one instance never
// ends the next, and the next still takes its own.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <set>
#include <string>

#include "app/TRunEnding.h"

namespace {

bool RequestedWithin(const TRunEnding& ending, int ms) {
    QElapsedTimer timer;
    timer.start();
    while (!ending.Requested() && timer.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return ending.Requested();
}

// The descriptors of this process that are pipes.
std::set<int> PipeDescriptors() {
    std::set<int> pipes;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        const std::string target = std::filesystem::read_symlink(entry.path(), ec).string();
        if (!ec && target.rfind("pipe:", 0) == 0) pipes.insert(std::stoi(entry.path().filename().string()));
    }
    return pipes;
}

// A handler may still be running on another thread while an instance goes: the
// descriptor it writes to must never become some other file's.
TEST(RunEnding, ATornDownInstanceHandsNoDescriptorToAnotherFile) {
    std::set<int> pipes;
    {
        TRunEnding ending;
        pipes = PipeDescriptors();
        ASSERT_FALSE(pipes.empty());
    }
    const int file = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(file, 0);
    EXPECT_EQ(pipes.count(file), 0u) << "descriptor " << file << " was the signal pipe";
    ::close(file);
}

TEST(RunEnding, ASignalLeftByATornDownInstanceDoesNotEndTheNext) {
    {
        TRunEnding first;
        ASSERT_EQ(::raise(SIGTERM), 0);  // handled: the byte waits in the pipe, unread
    }
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        TRunEnding next;
        EXPECT_FALSE(RequestedWithin(next, 200));
        ASSERT_EQ(::raise(SIGHUP), 0);
        EXPECT_TRUE(RequestedWithin(next, 5000));
    }
}

}  // namespace
