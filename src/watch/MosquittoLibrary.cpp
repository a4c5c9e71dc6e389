// Loaded like libcurl: linking libmosquitto would load it and its TLS libraries
// before main for a facility most runs never use, and a machine without it
// would not start the program at all.
#include "watch/MosquittoLibrary.h"

#include <dlfcn.h>

#include <cstdlib>

#include <type_traits>

namespace {

// Opens the library and looks up every function the table holds. A library missing any of them is
// closed again, so a non-null handle means the whole table is filled.
TMosquittoLibrary Load() {
    TMosquittoLibrary lib;
    const char* name = "libmosquitto.so.1";
    // The environment variable, when set, replaces the library name.
    if (const char* forced = std::getenv("ZOREN_MOSQUITTO_LIBRARY")) name = forced;  // tests: a missing library
    // RTLD_NOW resolves the library's own references here, so a broken installation fails at this
    // call rather than inside a later one.
    lib.handle = dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (!lib.handle) {
        const char* why = dlerror();
        lib.failure = why ? why : name;
        return lib;
    }
    bool complete = true;
    auto take = [&](auto& function, const char* symbol) {
        // The cast takes the type of the member the lambda is given, so one lambda serves every
        // signature. complete stays false after the first missing symbol.
        function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(lib.handle, symbol));
        complete = complete && function;
    };
    take(lib.libInit, "mosquitto_lib_init");
    take(lib.newClient, "mosquitto_new");
    take(lib.destroy, "mosquitto_destroy");
    take(lib.usernamePwSet, "mosquitto_username_pw_set");
    take(lib.willSet, "mosquitto_will_set");
    take(lib.tlsSet, "mosquitto_tls_set");
    take(lib.connectAsync, "mosquitto_connect_async");
    take(lib.reconnectAsync, "mosquitto_reconnect_async");
    take(lib.disconnect, "mosquitto_disconnect");
    take(lib.subscribe, "mosquitto_subscribe");
    take(lib.publish, "mosquitto_publish");
    take(lib.socket, "mosquitto_socket");
    take(lib.loopRead, "mosquitto_loop_read");
    take(lib.loopWrite, "mosquitto_loop_write");
    take(lib.loopMisc, "mosquitto_loop_misc");
    take(lib.wantWrite, "mosquitto_want_write");
    take(lib.connectCallbackSet, "mosquitto_connect_callback_set");
    take(lib.disconnectCallbackSet, "mosquitto_disconnect_callback_set");
    take(lib.subscribeCallbackSet, "mosquitto_subscribe_callback_set");
    take(lib.messageCallbackSet, "mosquitto_message_callback_set");
    take(lib.strerror, "mosquitto_strerror");
    if (!complete) {
        lib.failure = std::string(name) + " lacks a function the MQTT client needs";
        dlclose(lib.handle);
        lib.handle = nullptr;
        return lib;
    }
    // mosquitto_lib_init runs only for a complete library, and only once for the program.
    lib.libInit();
    return lib;
}

}  // namespace

const TMosquittoLibrary& Mosquitto() {
    // As a function-local static, Load runs on the first call only, and a failed result is kept
    // rather than retried.
    static const TMosquittoLibrary library = Load();
    return library;
}
