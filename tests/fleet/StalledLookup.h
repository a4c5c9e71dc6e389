// A host name whose lookup hangs, for tests of what waits on a lookup: the test
// program's own getaddrinfo (exported to the libcurl it loads) holds every lookup
// of kStalledHost until ReleaseStalledLookups(); other names go to the system's.
#pragma once

inline constexpr const char* kStalledHost = "stalled-lookup.test";

// Lookups of kStalledHost begun so far.
int StalledLookupsBegun();
// Lets held lookups end (with "not found") and new ones end at once.
void ReleaseStalledLookups();
