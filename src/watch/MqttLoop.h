// Running a session without a window: poll(2) on its socket.
#pragma once

#include <functional>

class TMqttSession;

// Serves the session until done() is true or the state becomes Failed or Idle,
// waking at least every stepMs to ask done(). False when the session failed.
bool RunMqttLoop(TMqttSession& session, const std::function<bool()>& done, int stepMs = 100);
