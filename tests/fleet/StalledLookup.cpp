/*
 * Replaces getaddrinfo for the test program, so that each lookup of kStalledHost adds to begun and
 * then waits until ReleaseStalledLookups sets released, ending with EAI_NONAME. Every other name
 * goes to the next getaddrinfo in load order.
 */
#include "StalledLookup.h"

#include <dlfcn.h>
#include <netdb.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

namespace {
std::atomic<int> begun{0};
std::atomic<bool> released{false};
}  // namespace

int StalledLookupsBegun() { return begun; }
void ReleaseStalledLookups() { released = true; }

extern "C" int getaddrinfo(const char* node, const char* service, const struct addrinfo* hints,
                           struct addrinfo** result) {
    if (node && std::strcmp(node, kStalledHost) == 0) {
        ++begun;
        // A DNS server that does not answer: the lookup ends only when released.
        while (!released) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return EAI_NONAME;
    }
    using Real = int (*)(const char*, const char*, const struct addrinfo*, struct addrinfo**);
    // Looked up once, on the first call that needs it.
    static const auto real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "getaddrinfo"));
    return real(node, service, hints, result);
}
