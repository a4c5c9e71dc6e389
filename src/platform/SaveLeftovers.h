// The temporary files of the atomic save (WriteFileAtomic): how they are named,
// and the removal of those that an interrupted save left behind.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace fs1251 {

// The temporary file WriteFileAtomic writes before renaming it over path:
// path + ".tmp" + number in decimal, number below kSaveTempNumberLimit.
inline constexpr std::uint64_t kSaveTempNumberLimit = 1000000000ULL;
std::string SaveTempName(std::string_view path, std::uint64_t number);

// Whether entry (a bare file name) is a name SaveTempName gives for the file
// named target (a bare file name): target + ".tmp" + 1 to 9 digits without a
// leading zero ("0" itself allowed). Nothing else matches.
bool IsSaveLeftoverName(std::string_view entry, std::string_view target);

// Removes the regular files beside path whose names are save leftovers of it;
// folders, links and every other name are left alone. Gives how many were removed.
int RemoveSaveLeftovers(std::string_view path);

}  // namespace fs1251
