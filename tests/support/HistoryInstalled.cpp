// Test programs without a main of their own record the history as the program
// does: installed before main, so before any test starts a thread.
#include "history/HistoryRecording.h"

namespace {
const bool installed = (InstallHistoryRecording(), true);
}  // namespace
