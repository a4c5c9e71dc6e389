/*
 * Loads the settings file into sections_ by cutting its bytes into lines and parsing each one. It
 * keeps first_ (the first section of each name) and every section's position_ in step with
 * sections_ on each add and erase. It writes the whole document back with one atomic replace.
 * Lookups go through FindSection, which first tries the section after the last one found and only
 * then asks the index, so walking the register in file order rarely hashes. Each Write method sets
 * Modified, the destructor saves only while it is set, and a successful Load or Save clears it.
 */
#include "storage/TFastIniFile.h"

#include <algorithm>

#include "platform/FileSystem.h"
#include "storage/TFile.h"

namespace {

// A CR or LF inside a text would start a new line in the file and let a value
// forge entries or section headers on the next load; it is written as a blank.
void AppendOneLine(std::string& out, std::string_view text) {
    // Only the bytes just appended are scanned, so earlier output is untouched, and the output
    // grows by exactly the size of text, which the size count in Serialize relies on.
    std::size_t start = out.size();
    out += text;
    for (std::size_t i = start; i < out.size(); ++i)
        if (out[i] == '\r' || out[i] == '\n') out[i] = ' ';
}

// Drops trailing blanks but never below keep bytes: with keep 1, a text of three blanks comes back
// as one blank, and an empty text stays empty.
std::string_view TrimTrailing(std::string_view s, std::size_t keep = 0) {
    while (s.size() > keep && s.back() == ' ') s.remove_suffix(1);
    return s;
}
}  // namespace

TFastIniFile::TFastIniFile(std::string fileName, bool noLoad) : FileName(std::move(fileName)) {
    // With noLoad the document starts empty and Failed stays false.
    if (!noLoad) Load();
}

TFastIniFile::~TFastIniFile() {
    // The result of Save is dropped here; ApplicationTerminate clears Modified beforehand so that
    // destruction writes nothing.
    if (Modified) Save();
}

void TFastIniFile::ClearSections() {
    // The index is cleared together with the sections, since it points into the objects that
    // sections_ owns and would dangle otherwise.
    first_.Clear();
    sections_.clear();
}

void TFastIniFile::Load() {
    try {
        // The old contents are dropped before the open, so a Load whose open fails leaves an empty
        // document.
        ClearSections();
        TFile file;
        if (!file.Open(FileName, TFile::Access::Read, TFile::Disposition::OpenAlways, TFile::Share::Read,
                       0600)) {
            Failed = true;
            return;
        }
        // One read of the whole file; the line rule is applied on the copy.
        std::string bytes;
        // When the read stops early, the bytes read so far are still parsed and Failed is set
        // afterwards.
        bool complete = file.ReadToEnd(bytes);
        file.Close();
        // Carries the section that entries go to from one line to the next; it is null until the
        // first valid header, so entries above it are dropped.
        TIniSection* current = nullptr;
        const char* data = bytes.data();
        for (std::size_t pos = 0; pos < bytes.size();) {
            // Each step consumes the bytes TakeLine took, so a line longer than LineTextMax is
            // parsed in pieces, each as a line of its own.
            std::size_t taken = TFile::TakeLine(data + pos, bytes.size() - pos, TFastIniFile::LineTextMax);
            ParseLine(TFile::LineText(data + pos, taken), current);
            pos += taken;
        }
        if (!complete) Failed = true;
        // The loaded state counts as unchanged even when the open has just created the file.
        Modified = false;
    } catch (...) {
        // Any exception, such as a failed allocation, keeps the sections parsed so far and sets
        // Failed.
        Failed = true;
    }
}

void TFastIniFile::ParseLine(std::string_view line, TIniSection*& current) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
    std::size_t start = line.find_first_not_of(' ');
    if (start == std::string_view::npos) return;
    line.remove_prefix(start);
    // A header needs a ']' after at least one name byte. "[]" and "[abc" are skipped and current
    // stays as it was, so the following entries go to the previous section. Text after the ']' is
    // ignored and blanks inside the brackets are kept.
    if (line.front() == '[') {
        std::size_t close = line.find(']', 1);
        if (close != std::string_view::npos && close > 1) current = AddSection(line.substr(1, close - 1));
        return;
    }
    if (!current) return;
    std::size_t eq = line.find('=');
    // An entry needs a section and a key: a line without '=', or starting with '=' once its
    // leading blanks are gone, is ignored. The key ends at the first '=', so a value may hold
    // further '=' signs, and its leading blanks are kept.
    if (eq == std::string_view::npos || eq == 0) return;
    // The first byte after "=" always stays, so a value of blanks reads as one blank.
    current->AddParam(TrimTrailing(line.substr(0, eq)), TrimTrailing(line.substr(eq + 1), 1));
}

std::string TFastIniFile::Serialize() const {
    std::size_t size = 0;
    for (const auto& s : sections_) {
        // Exact size of the output: "[", name, "]" and CR LF make name + 4, so [Main] takes 8
        // bytes; key, "=", value and CR LF make key + value + 3. AppendOneLine changes no sizes,
        // so the reserve is the final length.
        size += s->Name().size() + 4;
        for (int i = 0; i < s->ParamCount(); ++i) {
            const TIniParam* p = s->ParamAt(i);
            size += p->Key().size() + p->Value().size() + 3;
        }
    }
    std::string out;
    out.reserve(size);
    // Sections and entries come out in memory order, duplicates included. Blank lines and lines
    // that ParseLine dropped are not written back.
    for (const auto& s : sections_) {
        out += '[';
        AppendOneLine(out, s->Name());
        out += "]\r\n";
        for (int i = 0; i < s->ParamCount(); ++i) {
            const TIniParam* p = s->ParamAt(i);
            AppendOneLine(out, p->Key());
            out += '=';
            AppendOneLine(out, p->Value());
            out += "\r\n";
        }
    }
    return out;
}

bool TFastIniFile::Save() {
    try {
        std::string error;
        // The settings hold credentials: a new file is readable by its owner only.
        if (!fs1251::WriteFileAtomic(FileName, Serialize(), error, 0600)) {
            Failed = true;
            return false;
        }
        fs1251::MakePrivate(FileName);  // a replaced file keeps its mode, an older version's too
        Modified = false;
        return true;
    } catch (...) {
        Failed = true;
        return false;
    }
}

TIniSection* TFastIniFile::AddSection(std::string_view name) {
    // Sections are held through unique_ptr, so their addresses stay fixed while sections_ grows;
    // the index and callers keep raw pointers to them.
    sections_.push_back(std::make_unique<TIniSection>(name));
    TIniSection* section = sections_.back().get();
    // position_ must equal the vector index: FindSection sets the hint from it, and EraseSection
    // renumbers later sections after a removal.
    section->position_ = sections_.size() - 1;
    first_.Insert(section);  // keeps an earlier section of that name
    return section;
}

TIniSection* TFastIniFile::FindSection(std::string_view name) const {
    const std::string_view key = name.empty() ? ini::kNoName : name;
    // If the section at the hint is the first of its name and matches, it is returned and the hint
    // moves to the next one, so reading in file order costs one comparison per section.
    // FirstOfName is checked so that a later duplicate is never returned instead of the first.
    // Relaxed order is enough: a stale hint only costs an index lookup, and the bound check covers
    // a hint left past the end by erases.
    const std::size_t hint = hint_.load(std::memory_order_relaxed);
    if (hint < sections_.size()) {
        TIniSection* s = sections_[hint].get();
        if (s->FirstOfName() && ini::NamesEqual(s->Name(), key)) {
            hint_.store(hint + 1, std::memory_order_relaxed);
            return s;
        }
    }
    // On a hit the hint is set past the found section: a section found at position 7 gives hint 8.
    TIniSection* s = first_.Find(key);
    if (s) hint_.store(s->position_ + 1, std::memory_order_relaxed);
    return s;
}

TIniSection* TFastIniFile::SectionAt(int index) const {
    // Out of range, negative indexes included, gives null.
    if (index < 0 || index >= SectionCount()) return nullptr;
    return sections_[static_cast<std::size_t>(index)].get();
}

int TFastIniFile::SectionCount() const { return static_cast<int>(sections_.size()); }

bool TFastIniFile::SectionExists(std::string_view name) const { return FindSection(name) != nullptr; }

void TFastIniFile::EraseSection(std::string_view name) {
    TIniSection* section = FindSection(name);
    if (!section) return;
    auto pos =
        std::find_if(sections_.begin(), sections_.end(), [&](const auto& s) { return s.get() == section; });
    // The index entry goes first, while the section still exists, since Erase compares names with
    // the indexed section.
    first_.Erase(section->Name());
    // removed keeps the section alive until the function returns, so its name can still be
    // compared while a successor is searched.
    std::unique_ptr<TIniSection> removed = std::move(*pos);
    pos = sections_.erase(pos);
    // Every later section moves one place forward, so its position_ is lowered by one to stay
    // equal to its index.
    for (auto later = pos; later != sections_.end(); ++later) --(*later)->position_;
    // A later section of the same name becomes the first one.
    auto next = std::find_if(pos, sections_.end(),
                             [&](const auto& s) { return ini::NamesEqual(s->Name(), removed->Name()); });
    // Only later sections need searching: the erased one was the first of its name, so no earlier
    // one matches. Insert marks the one found as FirstOfName.
    if (next != sections_.end()) first_.Insert(next->get());
    // Modified is set only when a section was removed.
    Modified = true;
}

TIniSection* TFastIniFile::FindOrAddSection(std::string_view name) {
    TIniSection* section = FindSection(name);
    return section ? section : AddSection(name);
}

std::string TFastIniFile::ReadString(std::string_view section, std::string_view key,
                                     std::string_view def) const {
    const TIniSection* s = FindSection(section);
    return s ? s->ReadString(key, def) : std::string(def);
}

void TFastIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    // Set before the write, even when the value stays the same.
    Modified = true;
    FindOrAddSection(section)->WriteString(key, value);
}

int TFastIniFile::ReadInteger(std::string_view section, std::string_view key, int def) const {
    const TIniSection* s = FindSection(section);
    return s ? s->ReadInteger(key, def) : def;
}

void TFastIniFile::WriteInteger(std::string_view section, std::string_view key, int value) {
    Modified = true;
    FindOrAddSection(section)->WriteInteger(key, value);
}

std::string TFastIniFile::ReadString(std::string_view key, std::string_view def) const {
    // CurrentSection is read at each call; an empty one means NONAMED.
    return ReadString(CurrentSection, key, def);
}

void TFastIniFile::WriteString(std::string_view key, std::string_view value) {
    WriteString(CurrentSection, key, value);
}

int TFastIniFile::ReadInteger(std::string_view key, int def) const {
    return ReadInteger(CurrentSection, key, def);
}

void TFastIniFile::WriteInteger(std::string_view key, int value) { WriteInteger(CurrentSection, key, value); }

bool TFastIniFile::ReadFormBounds(std::string_view section, TFormBounds& bounds) const {
    const TIniSection* s = FindSection(section);
    // Left alone decides whether bounds are stored; a missing Top, Width or Height keeps the value
    // passed in.
    if (!s || !s->FindParam("Left")) return false;
    bounds.Left = s->ReadInteger("Left", bounds.Left);
    bounds.Top = s->ReadInteger("Top", bounds.Top);
    bounds.Width = s->ReadInteger("Width", bounds.Width);
    bounds.Height = s->ReadInteger("Height", bounds.Height);
    return true;
}

void TFastIniFile::WriteFormBounds(std::string_view section, const TFormBounds& bounds) {
    Modified = true;
    TIniSection* s = FindOrAddSection(section);
    s->WriteInteger("Left", bounds.Left);
    s->WriteInteger("Top", bounds.Top);
    s->WriteInteger("Width", bounds.Width);
    s->WriteInteger("Height", bounds.Height);
}

namespace {
std::string ColumnKey(std::string_view listName, std::size_t number) {
    // The list name "Grid" and number 2 give "Grid_col2".
    std::string key(listName);
    key += "_col";
    key += std::to_string(number);
    return key;
}
}  // namespace

void TFastIniFile::ReadColumns(std::string_view section, std::string_view listName,
                               std::vector<int>& widths) const {
    const TIniSection* s = FindSection(section);
    if (!s) return;
    // The size of widths sets how many columns are read; a missing key keeps that width, and a
    // missing section leaves all of them.
    for (std::size_t i = 0; i < widths.size(); ++i)
        widths[i] = s->ReadInteger(ColumnKey(listName, i + 1), widths[i]);
}

void TFastIniFile::WriteColumns(std::string_view section, std::string_view listName,
                                const std::vector<int>& widths) {
    Modified = true;
    TIniSection* s = FindOrAddSection(section);
    // Keys are numbered from 1; entries with higher numbers left by an earlier, longer list stay
    // in the section.
    for (std::size_t i = 0; i < widths.size(); ++i) s->WriteInteger(ColumnKey(listName, i + 1), widths[i]);
}
