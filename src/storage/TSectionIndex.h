// The first section of each name in a settings document, found by name under
// the document's comparison. Open addressing in one array: a lookup among the
// 10,000 sections of a large register reads one slot and the section, where a
// node-based map reads a bucket, a chain and a node.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "storage/IniName.h"
#include "storage/TIniSection.h"

class TSectionIndex final {
public:
    // Indexes the section unless a section of its name is indexed already; true when it was added.
    bool Insert(TIniSection* section) {
        if ((count_ + 1) * 2 > slots_.size()) Grow();
        const std::size_t hash = Hash(section->Name());
        for (std::size_t i = hash & mask_;; i = (i + 1) & mask_) {
            Slot& s = slots_[i];
            if (!s.section) {
                s = {hash, section};
                section->firstOfName_ = true;
                ++count_;
                return true;
            }
            if (s.hash == hash && ini::NamesEqual(s.section->Name(), section->Name())) return false;
        }
    }
    // The indexed section of that name, or null.
    TIniSection* Find(std::string_view name) const {
        if (count_ == 0) return nullptr;
        const std::size_t hash = Hash(name);
        for (std::size_t i = hash & mask_;; i = (i + 1) & mask_) {
            const Slot& s = slots_[i];
            if (!s.section) return nullptr;
            if (s.hash == hash && ini::NamesEqual(s.section->Name(), name)) return s.section;
        }
    }
    // Drops the section of that name from the index, if there is one.
    void Erase(std::string_view name) {
        if (count_ == 0) return;
        const std::size_t hash = Hash(name);
        std::size_t i = hash & mask_;
        for (;; i = (i + 1) & mask_) {
            if (!slots_[i].section) return;
            if (slots_[i].hash == hash && ini::NamesEqual(slots_[i].section->Name(), name)) break;
        }
        // Later slots of the same run move back into the hole when their home allows it.
        slots_[i].section->firstOfName_ = false;
        slots_[i] = {};
        for (std::size_t j = (i + 1) & mask_; slots_[j].section; j = (j + 1) & mask_) {
            const std::size_t home = slots_[j].hash & mask_;
            const bool stays = i <= j ? (home > i && home <= j) : (home > i || home <= j);
            if (!stays) {
                slots_[i] = slots_[j];
                slots_[j] = {};
                i = j;
            }
        }
        --count_;
    }
    void Clear() {
        slots_.clear();
        count_ = 0;
        mask_ = 0;
    }

private:
    // The name hash with its high bits folded into the low ones that pick the slot.
    static std::size_t Hash(std::string_view name) {
        std::size_t h = ini::NameHash{}(name);
        h ^= h >> 32;
        h *= 0x9E3779B97F4A7C15ull;
        return h ^ (h >> 29);
    }
    struct Slot {
        std::size_t hash = 0;
        TIniSection* section = nullptr;  // null: free
    };
    void Grow() {
        std::vector<Slot> old = std::move(slots_);
        slots_.assign(old.empty() ? 16 : old.size() * 2, Slot{});
        mask_ = slots_.size() - 1;
        for (const Slot& s : old)
            if (s.section)
                for (std::size_t i = s.hash & mask_;; i = (i + 1) & mask_)
                    if (!slots_[i].section) {
                        slots_[i] = s;
                        break;
                    }
    }

    std::vector<Slot> slots_;
    std::size_t count_ = 0;
    std::size_t mask_ = 0;
};
