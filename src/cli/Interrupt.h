// Ctrl+C during a long command: SIGINT is taken by a waiting thread instead of
// a handler, so that the cancel it triggers may lock and wake like any call.
#pragma once

#include <signal.h>

#include <atomic>
#include <functional>
#include <thread>

namespace cli {

// Blocks SIGINT in the calling thread and in every thread started while it
// lives; at the end drops an interrupt nobody took and unblocks it again.
class TInterruptBlock final {
public:
    TInterruptBlock();
    ~TInterruptBlock();
    TInterruptBlock(const TInterruptBlock&) = delete;
    TInterruptBlock& operator=(const TInterruptBlock&) = delete;

private:
    sigset_t previous_;
};

// Calls onInterrupt (on a thread of its own) at the first SIGINT, unless SIGINT
// was ignored from the start. Needs a live TInterruptBlock; ends, and never
// calls onInterrupt again, when destroyed.
class TInterruptWatch final {
public:
    explicit TInterruptWatch(std::function<void()> onInterrupt);
    ~TInterruptWatch();
    TInterruptWatch(const TInterruptWatch&) = delete;
    TInterruptWatch& operator=(const TInterruptWatch&) = delete;

    bool Interrupted() const { return interrupted_; }

private:
    std::function<void()> onInterrupt_;
    std::atomic<bool> stopping_ = false;
    std::atomic<bool> interrupted_ = false;
    std::thread waiter_;
};

}  // namespace cli
