#include "cli/Interrupt.h"

#include <pthread.h>

#include <ctime>

namespace cli {

namespace {
sigset_t InterruptSet() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    return set;
}
}  // namespace

TInterruptBlock::TInterruptBlock() {
    const sigset_t set = InterruptSet();
    pthread_sigmask(SIG_BLOCK, &set, &previous_);
}

TInterruptBlock::~TInterruptBlock() {
    // A second Ctrl+C while the run was ending is pending: unblocked, it would
    // kill the program before it says what was done.
    const sigset_t set = InterruptSet();
    const timespec now{0, 0};
    while (sigtimedwait(&set, nullptr, &now) == SIGINT) {
    }
    pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

TInterruptWatch::TInterruptWatch(std::function<void()> onInterrupt) : onInterrupt_(std::move(onInterrupt)) {
    // A shell starts a background job with SIGINT ignored, so that a Ctrl+C meant
    // for the foreground leaves it alone: that choice is kept.
    struct sigaction current {};
    if (sigaction(SIGINT, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) return;
    waiter_ = std::thread([this] {
        const sigset_t set = InterruptSet();
        int signal = 0;
        sigwait(&set, &signal);
        if (stopping_) return;
        interrupted_ = true;
        onInterrupt_();
    });
}

TInterruptWatch::~TInterruptWatch() {
    if (!waiter_.joinable()) return;
    stopping_ = true;
    // SIGINT is blocked in the waiter too: sent to it, it stays pending for it alone.
    pthread_kill(waiter_.native_handle(), SIGINT);
    waiter_.join();
}

}  // namespace cli
