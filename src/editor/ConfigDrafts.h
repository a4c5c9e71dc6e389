// Drafts: the editor's unsaved text, kept when its window closes with text the
// file does not hold, so that nothing typed is lost. A controller's mqtt.json
// has its drafts in the folder "drafts" beside its history; any other file in
// the data folder's "Drafts". One draft per file: a later one replaces it.
// Files are private to the user (0600, folders 0700).
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct TDraft {
    std::string File;      // the draft's own file
    std::string Target;    // the file whose unsaved text it holds (1251 path)
    long long TimeMs = 0;  // when it was kept: UTC milliseconds since 1970
    std::string Text;      // the editor text (UTF-8)
};

// The drafts folder beside a controller's history.
std::string ControllerDraftFolder(std::string_view controllerFolder);
// The drafts folder of files that are no controller's mqtt.json.
std::string OtherDraftFolder(std::string_view dataFolder);
// The draft's file name for a target: a hash of its path, so the same file always meets its draft.
std::string DraftFileName(std::string_view target);

// Keeps text as the target's draft in folder (created 0700), atomically, 0600,
// replacing an earlier one. False with error text when it cannot be written.
bool StoreDraft(std::string_view folder, std::string_view target, std::string_view text, std::string& error);
// Reads the target's draft from folder; false when there is none (or it is unreadable or of another target).
bool FindDraft(std::string_view folder, std::string_view target, TDraft& draft);
// Deletes the target's draft; true when none is left.
bool RemoveDraft(std::string_view folder, std::string_view target);
// Every readable draft in folder, newest first.
std::vector<TDraft> ListDrafts(std::string_view folder);

// "12:03" for a time of today (local), else "11.12.2026 12:03".
std::string DraftTimeText(long long timeMs, long long nowMs);

// Test hook: the clock in UTC milliseconds; null for the system clock.
extern long long (*DraftNowMs)();
