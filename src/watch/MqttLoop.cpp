/*
 * Drives a session from a plain poll(2) loop: Tick runs the timers, then one wait on its socket
 * for reading and, when output is queued, for writing.
 */
#include "watch/MqttLoop.h"

#include <poll.h>

#include <algorithm>

#include "watch/MqttSession.h"

bool RunMqttLoop(TMqttSession& session, const std::function<bool()>& done, int stepMs) {
    while (!done()) {
        if (session.State() == TMqttState::Failed) return false;
        if (session.State() == TMqttState::Idle) return true;
        // The wait is whichever comes first, the session's next timer or stepMs.
        const int wait = std::min(session.Tick(), stepMs);
        if (session.State() == TMqttState::Failed) return false;
        pollfd p{session.Socket(), short(POLLIN | (session.WantWrite() ? POLLOUT : 0)), 0};
        // Without a socket, poll with no descriptors just sleeps for wait milliseconds.
        if (p.fd < 0) {
            ::poll(nullptr, 0, wait);
            continue;
        }
        if (::poll(&p, 1, wait) <= 0) continue;
        if (p.revents & POLLOUT) session.HandleWritable();
        if (p.revents & (POLLIN | POLLERR | POLLHUP)) session.HandleReadable();
    }
    return true;
}
