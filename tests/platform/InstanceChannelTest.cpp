// The channel by which a later run calls the run that holds the register.
#include <gtest/gtest.h>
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
