// The temporary files of the atomic save (WriteFileAtomic): how they are named,
// and the removal of those that an interrupted save left behind.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace fs1251 {

// The temporary file WriteFileAtomic writes before renaming it over path:
// path + ".tmp" + the writing process's id + "-" + number in decimal, number
// below kSaveTempNumberLimit. The id tells a sweep whose save it is.
inline constexpr std::uint64_t kSaveTempNumberLimit = 1000000000ULL;
std::string SaveTempName(std::string_view path, std::uint64_t number);

// Whether entry (a bare file name) is a name SaveTempName gives for the file
// named target (a bare file name): target + ".tmp" + [process id + "-"] + 1 to
// 9 digits, each number without a leading zero ("0" itself allowed); the form
// without the id is an older version's. Nothing else matches. writer, when
// given, receives the id (0 for the older form).
bool IsSaveLeftoverName(std::string_view entry, std::string_view target, long* writer = nullptr);

// A leftover of an unknown or live writer is taken for abandoned once it is this
// much older than the sweep: no save takes that long to write its file.
inline constexpr long kSaveLeftoverAgeSeconds = 600;

// Removes the regular files beside path whose names are save leftovers of it
// and that no live writer can own: named with the id of a process that no longer
// runs, or last written kSaveLeftoverAgeSeconds before sweepStart (seconds since
// the epoch). A live process's save in progress (a whole-register read, the
// command line, another thread of this one) is left alone; so are folders, links
// and every other name. Gives how many were removed.
int RemoveSaveLeftovers(std::string_view path, long long sweepStart);
int RemoveSaveLeftovers(std::string_view path);  // sweepStart: now

}  // namespace fs1251
