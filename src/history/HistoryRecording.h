// Where the documents of the transfer commands and the editor reach the history.
// A history that cannot be written never fails the command: the fault goes to
// the handler set by the program (the main window's status bar).
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "history/ConfigHistory.h"

struct ZOREN_OBJECT;
class TFastIniFile;

// The number of versions kept per controller: section "History", key
// "MaxVersions" of the settings document, kHistoryDefaultMaxVersions when
// unset, below 1 or without a settings document.
// A pinned limit is returned instead, without touching the settings document.
int HistoryMaxVersions();
// The same rule over a given settings document.
int HistoryMaxVersionsIn(const TFastIniFile& settings);
// Pins the limit (0 unpins). Work that records from another thread (the
// whole-register read) pins it first on the window's thread, since the settings
// document is not to be read while the window may be writing it.
void PinHistoryMaxVersions(int limit);

// Receives the text of every history fault; null drops them.
void SetHistoryFaultHandler(std::function<void(const std::string&)> handler);
// The text shown for a history fault (1251).
std::string HistoryFaultText(std::string_view error);

// Keeps the controller's mqtt.json as found on disk when it differs from the
// newest version; call before the tool replaces the file.
void KeepConfigurationBeforeReplace(const ZOREN_OBJECT& controller);
// Keeps a document the tool put into mqtt.json or sent, then drops the oldest
// versions beyond the limit.
void RecordConfiguration(const ZOREN_OBJECT& controller, THistorySource source, std::string_view document,
                         std::string_view reply = {}, bool accepted = false);

// Makes the history the configuration transfer's recorder (SetConfigurationRecorder):
// every program calls it once at start, before any work thread.
void InstallHistoryRecording();

// Makes the version the controller's mqtt.json (the file found there kept
// first) and keeps it as a restore. False with error text when mqtt.json is
// not written or the version cannot be read.
bool RestoreConfigurationVersion(const ZOREN_OBJECT& controller, const THistoryVersion& version,
                                 std::string& error);
