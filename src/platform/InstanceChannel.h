// A channel between two runs of the program on one data folder: the run that
// holds the register listens, a later run calls it to bring its window
// forward. A Linux abstract local socket, named after the user and the data
// folder, so there is no file to leave behind and it goes with its process.
#pragma once

#include <string_view>

// Starts listening for the data folder (a 1251 path); the descriptor to watch
// for readability, or -1 when it cannot listen (another listener included).
int ListenInstanceChannel(std::string_view dataFolder);
// Takes the pending calls off the listening descriptor; true when there was one
// from this user (SO_PEERCRED); another account's calls are dropped unanswered.
bool AcceptInstanceCalls(int fd);
// Calls the listener of the data folder without waiting for it; false when no one listens.
bool CallInstanceChannel(std::string_view dataFolder);
// Closes a descriptor ListenInstanceChannel gave.
void CloseInstanceChannel(int fd);
