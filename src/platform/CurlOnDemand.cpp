// The few libcurl functions the HTTP client calls, forwarded to libcurl.so.4 loaded on the
// first call. Linking libcurl directly would load it and its two dozen libraries (TLS,
// Kerberos, LDAP, ...) before main: about a fifth of the program's start-up, for a facility
// used only when a configuration or an update is fetched.
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>
#include <dlfcn.h>

#include <cstdarg>
#include <string>
#include <type_traits>

namespace {

// Holds the libcurl entry points, filled once by the constructor. A null handle means loading
// failed and failure says why; every forwarder below then returns an error value instead of
// calling.
struct CurlLibrary {
    void* handle = nullptr;
    std::string failure;
    CURLcode (*globalInit)(long) = nullptr;
    CURL* (*easyInit)() = nullptr;
    CURLcode (*easySetopt)(CURL*, CURLoption, ...) = nullptr;
    CURLcode (*easyPerform)(CURL*) = nullptr;
    CURLcode (*easyGetinfo)(CURL*, CURLINFO, ...) = nullptr;
    void (*easyCleanup)(CURL*) = nullptr;
    void (*easyReset)(CURL*) = nullptr;
    const char* (*easyStrerror)(CURLcode) = nullptr;
    curl_slist* (*slistAppend)(curl_slist*, const char*) = nullptr;
    void (*slistFreeAll)(curl_slist*) = nullptr;
    CURLM* (*multiInit)() = nullptr;
    CURLMcode (*multiAddHandle)(CURLM*, CURL*) = nullptr;
    CURLMcode (*multiRemoveHandle)(CURLM*, CURL*) = nullptr;
    CURLMcode (*multiPerform)(CURLM*, int*) = nullptr;
    CURLMcode (*multiPoll)(CURLM*, curl_waitfd*, unsigned int, int, int*) = nullptr;
    CURLMcode (*multiWakeup)(CURLM*) = nullptr;
    CURLMsg* (*multiInfoRead)(CURLM*, int*) = nullptr;
    CURLMcode (*multiCleanup)(CURLM*) = nullptr;

    CurlLibrary() {
        // RTLD_NOW resolves all of libcurl's symbols here, so a missing dependency fails at load
        // time rather than during a transfer. RTLD_LOCAL keeps them out of the global scope; dlsym
        // on this handle still finds them.
        handle = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* why = dlerror();
            failure = std::string("libcurl could not be loaded: ") + (why ? why : "libcurl.so.4");
            return;
        }
        bool complete = true;
        // Each field's pointer type is deduced from the field itself and used to cast dlsym's
        // result. After the first missing symbol complete stays false, but the remaining lookups
        // still run.
        auto take = [&](auto& function, const char* name) {
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(handle, name));
            complete = complete && function;
        };
        take(globalInit, "curl_global_init");
        take(easyInit, "curl_easy_init");
        take(easySetopt, "curl_easy_setopt");
        take(easyPerform, "curl_easy_perform");
        take(easyGetinfo, "curl_easy_getinfo");
        take(easyCleanup, "curl_easy_cleanup");
        take(easyReset, "curl_easy_reset");
        take(easyStrerror, "curl_easy_strerror");
        take(slistAppend, "curl_slist_append");
        take(slistFreeAll, "curl_slist_free_all");
        take(multiInit, "curl_multi_init");
        take(multiAddHandle, "curl_multi_add_handle");
        take(multiRemoveHandle, "curl_multi_remove_handle");
        take(multiPerform, "curl_multi_perform");
        take(multiPoll, "curl_multi_poll");
        take(multiWakeup, "curl_multi_wakeup");
        take(multiInfoRead, "curl_multi_info_read");
        take(multiCleanup, "curl_multi_cleanup");
        // Loading is all or nothing: a partly resolved library is closed, so a null handle covers
        // every failure.
        if (!complete) {
            failure = "libcurl.so.4 lacks a function the HTTP client needs";
            dlclose(handle);
            handle = nullptr;
        }
    }
};

// A function-local static is built on the first call, and thread-safely. libcurl therefore loads
// only when some curl function is first used, and a failure is kept for the whole run without a
// retry.
const CurlLibrary& Curl() {
    static const CurlLibrary library;
    return library;
}

}  // namespace

extern "C" {

// These extern "C" definitions carry libcurl's own names, so the client's calls link here. Before
// the library loads, the easy functions answer CURLE_FAILED_INIT.
CURLcode curl_global_init(long flags) { return Curl().handle ? Curl().globalInit(flags) : CURLE_FAILED_INIT; }

CURL* curl_easy_init() { return Curl().handle ? Curl().easyInit() : nullptr; }

// The argument's type follows from the option's number, as in libcurl itself.
CURLcode curl_easy_setopt(CURL* curl, CURLoption option, ...) {
    if (!Curl().handle) return CURLE_FAILED_INIT;
    va_list arguments;
    va_start(arguments, option);
    CURLcode result;
    // A variadic argument cannot be passed on as a va_list, so exactly one argument is read, with
    // the type its option range implies. CURLOPT_TIMEOUT (13) reads a long, CURLOPT_URL (10002)
    // reads a pointer, ranges from 30000 read curl_off_t, and blob options from 40000 read a
    // pointer.
    if (option < CURLOPTTYPE_OBJECTPOINT)
        result = Curl().easySetopt(curl, option, va_arg(arguments, long));
    else if (option < CURLOPTTYPE_OFF_T)  // data and function pointers
        result = Curl().easySetopt(curl, option, va_arg(arguments, void*));
    else if (option < CURLOPTTYPE_BLOB)
        result = Curl().easySetopt(curl, option, va_arg(arguments, curl_off_t));
    else
        result = Curl().easySetopt(curl, option, va_arg(arguments, void*));
    va_end(arguments);
    return result;
}

CURLcode curl_easy_perform(CURL* curl) {
    return Curl().handle ? Curl().easyPerform(curl) : CURLE_FAILED_INIT;
}

CURLcode curl_easy_getinfo(CURL* curl, CURLINFO info, ...) {
    if (!Curl().handle) return CURLE_FAILED_INIT;
    va_list arguments;
    va_start(arguments, info);
    // Every getinfo output is the address of the caller's variable, so one void* is forwarded
    // whatever info is.
    void* out = va_arg(arguments, void*);
    va_end(arguments);
    return Curl().easyGetinfo(curl, info, out);
}

// Without the library curl_easy_init returns null, so no easy handle from here can exist and the
// call does nothing.
void curl_easy_cleanup(CURL* curl) {
    if (Curl().handle) Curl().easyCleanup(curl);
}

void curl_easy_reset(CURL* curl) {
    if (Curl().handle) Curl().easyReset(curl);
}

const char* curl_easy_strerror(CURLcode code) {
    // Without the library, the load failure text is returned, so error messages built from this
    // code show why. It lives in the static object, so the pointer stays valid.
    return Curl().handle ? Curl().easyStrerror(code) : Curl().failure.c_str();
}

curl_slist* curl_slist_append(curl_slist* list, const char* text) {
    return Curl().handle ? Curl().slistAppend(list, text) : nullptr;
}

void curl_slist_free_all(curl_slist* list) {
    if (Curl().handle) Curl().slistFreeAll(list);
}

// The multi interface, for the engine that runs many exchanges at once.
CURLM* curl_multi_init() { return Curl().handle ? Curl().multiInit() : nullptr; }

// Multi calls report CURLM_INTERNAL_ERROR when libcurl is not loaded; init and info_read return
// null instead.
CURLMcode curl_multi_add_handle(CURLM* multi, CURL* easy) {
    return Curl().handle ? Curl().multiAddHandle(multi, easy) : CURLM_INTERNAL_ERROR;
}

CURLMcode curl_multi_remove_handle(CURLM* multi, CURL* easy) {
    return Curl().handle ? Curl().multiRemoveHandle(multi, easy) : CURLM_INTERNAL_ERROR;
}

CURLMcode curl_multi_perform(CURLM* multi, int* running) {
    return Curl().handle ? Curl().multiPerform(multi, running) : CURLM_INTERNAL_ERROR;
}

CURLMcode curl_multi_poll(CURLM* multi, curl_waitfd* extra, unsigned int count, int timeoutMs, int* ready) {
    return Curl().handle ? Curl().multiPoll(multi, extra, count, timeoutMs, ready) : CURLM_INTERNAL_ERROR;
}

CURLMcode curl_multi_wakeup(CURLM* multi) {
    return Curl().handle ? Curl().multiWakeup(multi) : CURLM_INTERNAL_ERROR;
}

CURLMsg* curl_multi_info_read(CURLM* multi, int* queued) {
    return Curl().handle ? Curl().multiInfoRead(multi, queued) : nullptr;
}

CURLMcode curl_multi_cleanup(CURLM* multi) {
    return Curl().handle ? Curl().multiCleanup(multi) : CURLM_INTERNAL_ERROR;
}

}  // extern "C"
