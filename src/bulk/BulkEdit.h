// One edit over many controllers' mqtt.json: what it would change in each
// (the preview), and writing the changed documents, each kept in the history.
// Nothing here sends anything to a controller.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "bulk/JsonEdit.h"
#include "check/ConfigChecker.h"
#include "registry/ZOREN_OBJECT.h"

enum class TBulkEditState {
    Changes,    // the edit changes the document
    Unchanged,  // the document already is as asked
    NoFile,     // no mqtt.json (or no usable folder)
    Broken,     // the document does not parse
    Failed,     // the path cannot be edited in this document
};

struct TBulkEditItem {
    std::size_t Row = 0;  // position in the controllers given
    TBulkEditState State = TBulkEditState::NoFile;
    std::string Before, After;  // the document and the edited one (Changes only)
    std::string Error;          // 1251: why NoFile, Broken or Failed
    // What the check finds in After and not in Before, and the other way round.
    std::vector<TFinding> Added, Removed;
};

struct TBulkEditPlan {
    TJsonEdit Edit;
    std::vector<TBulkEditItem> Items;  // one per controller, in the order given
    std::size_t Count(TBulkEditState state) const;
};

// Reads each controller's mqtt.json and applies the edit (templates expanded
// per controller) in memory only.
TBulkEditPlan PlanBulkEdit(const std::vector<ZOREN_OBJECT>& controllers, const TJsonEdit& edit);

// The state as the preview lists it (1251): "изменится", "уже так", ...
std::string BulkEditStateText(TBulkEditState state);
// The text kept beside a group edit's history version: the edit, one line (1251).
std::string BulkEditHistoryText(const TJsonEdit& edit);

// Writes a Changes item's document into the controller's mqtt.json atomically
// (the file found there kept first) and keeps it in the history as a group
// edit with the operation. Refuses, with error, when the file no longer holds
// the previewed document. False with error text when nothing was written.
bool ApplyBulkEditItem(const ZOREN_OBJECT& controller, const TBulkEditItem& item, const TJsonEdit& edit,
                       std::string& error);

// Applies every Changes item of the plan; returns the number written, with one
// "name: error" line per failure in errors.
std::size_t ApplyBulkEdit(const std::vector<ZOREN_OBJECT>& controllers, const TBulkEditPlan& plan,
                          std::vector<std::string>& errors);
