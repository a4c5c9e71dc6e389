/*
 * Keeps the register as an ordered vector of owned records, with the name rule, sorting and
 * storage of each record in its own settings section. Load reads sections OBJECT0, OBJECT1 and on
 * up to the first missing one; Save writes them back in list order and erases the next number so
 * that Load stops there. Login and password are stored in Base64. CheckName is the rule the editor
 * and IsNameFree go through: blank names, names another record has regardless of case, and names
 * whose folder would clash are refused. FolderName, IsControllerFolderInside and
 * MoveControllerFolder derive and move each controller's folder below the data folder's Objects.
 */
#include "registry/ZOREN_OBJECT_LIST.h"

#include <fcntl.h>
#include <stdio.h>

#include <algorithm>
#include <array>
#include <cerrno>

#include "platform/Cp1251.h"
#include "platform/FileSystem.h"
#include "storage/AppSettings.h"
#include "storage/TFastIniFile.h"

ZOREN_OBJECT_LIST ObjectList;

namespace {
std::string SectionName(int i) { return "OBJECT" + std::to_string(i); }

// Latin letters folded, everything else by its unsigned code; a prefix sorts first.
int CompareText(std::string_view a, std::string_view b) {
    // Example: "abc" against "ABD" folds to C against D and gives -1; bytes above 127, Cyrillic in
    // 1251, are compared by code without folding, and "AB" sorts before "ABC".
    std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        auto fold = [](char c) {
            unsigned char u = static_cast<unsigned char>(c);
            return u >= 'a' && u <= 'z' ? u - 'a' + 'A' : u;
        };
        int x = fold(a[i]), y = fold(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

int CompareNumber(std::int32_t a, std::int32_t b) { return a < b ? -1 : a > b ? 1 : 0; }

// Columns 2 to 6 stand for name, address, MQTT id, MQTT index and comment; any other column
// compares equal.
int CompareBy(int column, const ZOREN_OBJECT& a, const ZOREN_OBJECT& b) {
    switch (column) {
        case 2:
            return CompareText(a.Name, b.Name);
        case 3:
            return CompareText(a.Ip, b.Ip);
        case 4:
            return CompareNumber(a.MqttId, b.MqttId);
        case 5:
            return CompareNumber(a.MqttIndex, b.MqttIndex);
        case 6:
            return CompareText(a.Comment, b.Comment);
        default:
            return 0;
    }
}

// An absent, empty or undecodable value gives an empty credential; a decoded value is cut at its
// first NUL byte, and find's npos keeps a value without one whole.
std::string DecodeCredential(const TIniSection& section, std::string_view key) {
    const TIniParam* p = section.FindParam(key);
    std::string bytes;
    if (!p || p->Value().empty() || !Base64Decode(p->Value(), bytes)) return {};
    bytes.resize(std::min(bytes.size(), bytes.find('\0')));
    return bytes;
}

// The standard Base64 alphabet, shared by the encoder and the decoder's table.
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
}  // namespace

int ZOREN_OBJECT_LIST::Count() const { return static_cast<int>(items_.size()); }

ZOREN_OBJECT* ZOREN_OBJECT_LIST::Get(int position) const {
    // Out-of-range positions give null; Delete and Exchange ignore them too.
    if (position < 0 || position >= Count()) return nullptr;
    return items_[static_cast<std::size_t>(position)].get();
}

ZOREN_OBJECT* ZOREN_OBJECT_LIST::New() {
    // Records are held by unique_ptr, so a pointer to a record stays valid while the vector grows,
    // is sorted or has entries swapped; only Delete and Clear destroy records.
    items_.push_back(std::make_unique<ZOREN_OBJECT>());
    return items_.back().get();
}

void ZOREN_OBJECT_LIST::Delete(int position) {
    if (position < 0 || position >= Count()) return;
    items_.erase(items_.begin() + position);
}

void ZOREN_OBJECT_LIST::Clear() { items_.clear(); }

void ZOREN_OBJECT_LIST::Exchange(int a, int b) {
    if (a == b || !Get(a) || !Get(b)) return;
    std::swap(items_[static_cast<std::size_t>(a)], items_[static_cast<std::size_t>(b)]);
}

void ZOREN_OBJECT_LIST::Sort(int column, bool ascending) {
    // Other columns leave the order as it is. Descending swaps the arguments instead of negating
    // the result, so equal keys still compare as not less.
    if (column < 2 || column > 6) return;
    std::sort(items_.begin(), items_.end(), [&](const auto& a, const auto& b) {
        return ascending ? CompareBy(column, *a, *b) < 0 : CompareBy(column, *b, *a) < 0;
    });
}

bool ZOREN_OBJECT_LIST::IsNameFree(std::string_view name, const ZOREN_OBJECT* except) const {
    // Checks against the global DataFolder; CheckName itself lets a caller pass its own folder and
    // receive the blocking record.
    return CheckName(name, except, DataFolder) == TNameRefusal::None;
}

TNameRefusal ZOREN_OBJECT_LIST::CheckName(std::string_view name, const ZOREN_OBJECT* except,
                                          std::string_view dataFolder, const ZOREN_OBJECT** other) const {
    // Cleared first, so a caller never sees a record from an earlier call when the name is free or
    // blank.
    if (other) *other = nullptr;
    std::string_view trimmed = name;
    // Control characters and the space count as blank, so a name made only of them is refused as
    // Blank before any other test.
    auto blank = [](char c) { return static_cast<unsigned char>(c) <= 32; };
    while (!trimmed.empty() && blank(trimmed.front())) trimmed.remove_prefix(1);
    while (!trimmed.empty() && blank(trimmed.back())) trimmed.remove_suffix(1);
    if (trimmed.empty()) return TNameRefusal::Blank;
    // Names compare without case by 1251 upper-casing, so "Корпус" and "КОРПУС" are the same name;
    // except lets a record keep its own.
    const std::string candidate = UpperCase1251(trimmed);
    for (const auto& item : items_) {
        if (item.get() != except && UpperCase1251(item->Name) == candidate) {
            if (other) *other = item.get();
            return TNameRefusal::Taken;
        }
    }
    // The folder comes from the untrimmed name; a name of only dots and colons, such as "...",
    // turns into blanks that FolderName drops, giving NoFolder.
    const std::string folder = FolderName(name);
    if (folder.empty()) return TNameRefusal::NoFolder;
    const std::string upperFolder = UpperCase1251(folder);
    const std::string upperPath = UpperCase1251(std::string(dataFolder) + "Objects/" + folder);
    for (const auto& item : items_) {
        if (item.get() == except) continue;
        // Two different names clash here when their folders match: "A.B" and "A:B" both give "A
        // B". A stored Path equal to the new folder's path also clashes, for a record whose folder
        // no longer matches its name.
        if (UpperCase1251(FolderName(item->Name)) == upperFolder || UpperCase1251(item->Path) == upperPath) {
            if (other) *other = item.get();
            return TNameRefusal::SameFolder;
        }
    }
    return TNameRefusal::None;
}

// The position of a record found by pointer, or -1 when it is not in the list.
int ZOREN_OBJECT_LIST::IndexOf(const ZOREN_OBJECT* record) const {
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (items_[i].get() == record) return static_cast<int>(i);
    return -1;
}

void ZOREN_OBJECT_LIST::Load(TFastIniFile& ini) {
    // Loading replaces the whole list; numbering must run on from 0, as records past a gap are not
    // read.
    Clear();
    for (int n = 0;; ++n) {
        std::string section = SectionName(n);
        // Each record's section is looked up once, not once per key: a register is 10,000 sections.
        const TIniSection* s = ini.FindSection(section);
        if (!s) break;
        ZOREN_OBJECT* r = New();
        // The section name is moved into CurrentSection only after FindSection has used it.
        ini.CurrentSection = std::move(section);
        // A missing key leaves the new record's empty text, and the numbers default to 0.
        r->Name = s->ReadString("Name", r->Name);
        r->Ip = s->ReadString("Ip", r->Ip);
        r->Path = s->ReadString("Path", r->Path);
        r->Comment = s->ReadString("Comment", r->Comment);
        r->MqttId = s->ReadInteger("MqttId", 0);
        r->MqttIndex = s->ReadInteger("MqttIndex", 0);
        r->Login = DecodeCredential(*s, "Login");
        r->Password = DecodeCredential(*s, "Password");
    }
}

void ZOREN_OBJECT_LIST::Save(TFastIniFile& ini) const {
    for (int i = 0; i < Count(); ++i) {
        const ZOREN_OBJECT& r = *items_[static_cast<std::size_t>(i)];
        // Records are renumbered from 0 in list order, so a sort or a deletion changes which
        // section holds which record.
        ini.CurrentSection = SectionName(i);
        // The section is looked up once per record, as in Load.
        TIniSection* s = ini.FindSection(ini.CurrentSection);
        // An existing section is overwritten key by key; a new one is added when the register has
        // grown.
        if (!s) s = ini.AddSection(ini.CurrentSection);
        ini.Modified = true;
        s->WriteString("Name", r.Name);
        s->WriteString("Ip", r.Ip);
        s->WriteString("Path", r.Path);
        s->WriteString("Comment", r.Comment);
        s->WriteInteger("MqttId", r.MqttId);
        s->WriteInteger("MqttIndex", r.MqttIndex);
        // An empty credential is written as an empty value, which DecodeCredential reads back as
        // empty; any other goes as Base64, whose output holds no line break.
        s->WriteString("Login", r.Login.empty() ? std::string() : Base64Encode(r.Login));
        s->WriteString("Password", r.Password.empty() ? std::string() : Base64Encode(r.Password));
    }
    // Higher sections of an earlier, longer register stay; Load stops at this gap.
    ini.EraseSection(SectionName(Count()));
}

// Turns a 1251 name into a folder name: dots and colons become blanks; slashes, angle brackets,
// star, question mark, quote and line breaks become underscores; other bytes stay.
std::string FolderName(std::string_view name) {
    constexpr std::size_t kNameMax = 255;  // bytes of a file name on Linux, in UTF-8
    std::string out;
    std::size_t utf8 = 0;
    for (char c : name) {
        const char32_t cp = cp1251::ToUnicode(static_cast<unsigned char>(c));
        // The byte's UTF-8 length on disk: a Cyrillic letter takes 2, so a name of 200 such
        // letters stops after 127 of them, at 254 bytes, because the next would make 256.
        const std::size_t width = cp < 0x80 ? 1 : cp < 0x800 ? 2 : 3;
        if (utf8 + width > kNameMax) break;
        utf8 += width;
        switch (c) {
            case '.':
            case ':':
                c = ' ';
                break;
            case '\\':
            case '/':
            case '<':
            case '>':
            case '*':
            case '?':
            case '"':
            case '\r':  // the settings file would write these as blanks
            case '\n':
                c = '_';
                break;
            default:
                break;
        }
        out += c;
    }
    // The settings file drops trailing blanks from a value: "корп." would lose
    // its folder on the next load.
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

// A settings line holds LineTextMax characters, less the key and one more for the separator before
// the value.
std::size_t MaxStoredText(std::string_view key) { return TFastIniFile::LineTextMax - key.size() - 1; }

// Base64 turns each 3 bytes into 4 characters, so only whole groups of 4 that fit the line bound
// the credential: with 250 characters free, 62 groups carry 186 bytes.
std::size_t MaxStoredCredential(std::string_view key) { return MaxStoredText(key) / 4 * 3; }

std::string Base64Encode(std::string_view bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    // Each group of up to 3 bytes becomes 4 characters; a last group of 1 or 2 bytes ends in two
    // or one "=".
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        std::uint32_t v = std::uint32_t(static_cast<unsigned char>(bytes[i])) << 16;
        std::size_t left = bytes.size() - i;
        if (left > 1) v |= std::uint32_t(static_cast<unsigned char>(bytes[i + 1])) << 8;
        if (left > 2) v |= std::uint32_t(static_cast<unsigned char>(bytes[i + 2]));
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += left > 1 ? kAlphabet[(v >> 6) & 63] : '=';
        out += left > 2 ? kAlphabet[v & 63] : '=';
    }
    return out;
}

bool Base64Decode(std::string_view text, std::string& bytes) {
    // -1 marks a byte outside the alphabet; "=" counts as zero bits.
    static const std::array<signed char, 256> table = [] {
        std::array<signed char, 256> t{};
        t.fill(-1);
        for (int i = 0; i < 64; ++i)
            t[static_cast<unsigned char>(kAlphabet[i])] = static_cast<signed char>(i);
        t['='] = 0;
        return t;
    }();
    bytes.clear();
    // Only whole groups of 4 are accepted; the length drops by one for each of the last two
    // characters that is "=", so a text ending in one "=" loses one byte of its last group.
    if (text.size() % 4 != 0) return false;
    std::size_t length = text.size() / 4 * 3;
    if (!text.empty() && text[text.size() - 1] == '=') --length;
    if (text.size() >= 2 && text[text.size() - 2] == '=') --length;
    std::string out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        std::uint32_t v = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            signed char d = table[static_cast<unsigned char>(text[i + k])];
            // Any byte outside the alphabet, a blank or line break included, refuses the whole
            // text and leaves bytes empty.
            if (d < 0) return false;
            v = (v << 6) | std::uint32_t(d);
        }
        out += char((v >> 16) & 0xFF);
        out += char((v >> 8) & 0xFF);
        out += char(v & 0xFF);
    }
    // The zero bits decoded from the padding are cut off here.
    out.resize(length);
    bytes = std::move(out);
    return true;
}

bool IsControllerFolderInside(std::string_view path, std::string_view dataFolder) {
    // Only absolute paths count; an empty data folder lets any absolute path through.
    if (path.empty() || path.front() != '/') return false;
    if (dataFolder.empty()) return true;
    // Example: data folder "/d" gives "/d/Objects/"; "/d/Objects/A/" passes as A, while
    // "/d/Objects/A/B" and "/d/Objects/.." do not.
    const std::string objects = std::string(dataFolder) + (dataFolder.back() == '/' ? "" : "/") + "Objects/";
    if (path.substr(0, objects.size()) != objects) return false;
    std::string_view name = path.substr(objects.size());
    if (!name.empty() && name.back() == '/') name.remove_suffix(1);
    // One level below Objects: a ".." or a further "/" could lead anywhere.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos;
}

TFolderMove MoveControllerFolder(std::string_view oldPath, std::string_view newPath, std::string_view dataFolder,
                                 std::string* error) {
    // Nothing is done for an unchanged path, a path outside the data folder's Objects, or a
    // missing old folder, so a new record with an empty Path moves nothing.
    if (oldPath == newPath || !IsControllerFolderInside(oldPath, dataFolder) ||
        !IsControllerFolderInside(newPath, dataFolder) || !fs1251::DirectoryExists(oldPath))
        return TFolderMove::Nothing;
    // An existing target, even an empty folder, leaves the old folder where it is.
    if (fs1251::PathExists(newPath)) return TFolderMove::TargetExists;
    // Never over a folder that appeared meanwhile: an empty one would be replaced silently.
    const int r = ::renameat2(AT_FDCWD, fs1251::NativePath(oldPath).c_str(), AT_FDCWD,
                              fs1251::NativePath(newPath).c_str(), RENAME_NOREPLACE);
    if (r == 0) return TFolderMove::Moved;
    const int err = errno;
    if (error) *error = std::string(oldPath) + ": " + fs1251::ErrorText(err);
    // error is set only on failure; EEXIST means the target appeared after the check above and is
    // reported like an existing one.
    return err == EEXIST ? TFolderMove::TargetExists : TFolderMove::Failed;
}
