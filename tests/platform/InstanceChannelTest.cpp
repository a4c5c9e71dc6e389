// The channel by which a later run calls the run that holds the register.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "platform/InstanceChannel.h"

TEST(InstanceChannel, OnlyTheListenerOfTheSameFolderIsCalled) {
    const std::string folder = "/tmp/zoren-channel-test-" + std::to_string(::getpid()) + "/";
    EXPECT_FALSE(CallInstanceChannel(folder)) << "no one listens yet";
    const int fd = ListenInstanceChannel(folder);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(ListenInstanceChannel(folder), -1) << "one listener a folder";
    EXPECT_FALSE(AcceptInstanceCalls(fd));

    EXPECT_TRUE(CallInstanceChannel(folder));
    EXPECT_TRUE(CallInstanceChannel(folder));
    EXPECT_FALSE(CallInstanceChannel(folder + "other/"));
    EXPECT_TRUE(AcceptInstanceCalls(fd));
    EXPECT_FALSE(AcceptInstanceCalls(fd)) << "both calls were taken at once";

    CloseInstanceChannel(fd);
    EXPECT_FALSE(CallInstanceChannel(folder));
}

// Any local account could bring the window forward.
TEST(InstanceChannel, AnotherAccountsCallIsDropped) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to call as another account";
    const std::string folder = "/tmp/zoren-channel-peer-" + std::to_string(::getpid()) + "/";
    const int fd = ListenInstanceChannel(folder);
    ASSERT_GE(fd, 0);
    const pid_t child = ::fork();
    if (child == 0) {
        // The real user stays root, so the caller finds root's channel; the connection is nobody's.
        const bool called = ::setresgid(0, 65534, 0) == 0 && ::setresuid(0, 65534, 0) == 0 &&
                            ::geteuid() == 65534 && CallInstanceChannel(folder);
        ::_exit(called ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the call did not reach the listener";
    EXPECT_FALSE(AcceptInstanceCalls(fd));
    EXPECT_TRUE(CallInstanceChannel(folder));
    EXPECT_TRUE(AcceptInstanceCalls(fd));
    CloseInstanceChannel(fd);
}
