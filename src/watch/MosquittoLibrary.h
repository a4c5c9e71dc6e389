// libmosquitto.so.1, loaded on first use so that the program starts where it is missing.
#pragma once

#include <mosquitto.h>

#include <string>

struct TMosquittoLibrary {
    void* handle = nullptr;
    std::string failure;  // why it could not be loaded (English, from the loader)
    int (*libInit)() = nullptr;
    mosquitto* (*newClient)(const char*, bool, void*) = nullptr;
    void (*destroy)(mosquitto*) = nullptr;
    int (*usernamePwSet)(mosquitto*, const char*, const char*) = nullptr;
    int (*willSet)(mosquitto*, const char*, int, const void*, int, bool) = nullptr;
    int (*tlsSet)(mosquitto*, const char*, const char*, const char*, const char*,
                  int (*)(char*, int, int, void*)) = nullptr;
    int (*connectAsync)(mosquitto*, const char*, int, int) = nullptr;
    int (*reconnectAsync)(mosquitto*) = nullptr;
    int (*disconnect)(mosquitto*) = nullptr;
    int (*subscribe)(mosquitto*, int*, const char*, int) = nullptr;
    int (*publish)(mosquitto*, int*, const char*, int, const void*, int, bool) = nullptr;
    int (*socket)(mosquitto*) = nullptr;
    int (*loopRead)(mosquitto*, int) = nullptr;
    int (*loopWrite)(mosquitto*, int) = nullptr;
    int (*loopMisc)(mosquitto*) = nullptr;
    bool (*wantWrite)(mosquitto*) = nullptr;
    void (*connectCallbackSet)(mosquitto*, void (*)(mosquitto*, void*, int)) = nullptr;
    void (*disconnectCallbackSet)(mosquitto*, void (*)(mosquitto*, void*, int)) = nullptr;
    void (*subscribeCallbackSet)(mosquitto*, void (*)(mosquitto*, void*, int, int, const int*)) = nullptr;
    void (*messageCallbackSet)(mosquitto*, void (*)(mosquitto*, void*, const mosquitto_message*)) = nullptr;
    const char* (*strerror)(int) = nullptr;
};

// The library, loaded on the first call; handle is null (and failure says why) when it is missing.
const TMosquittoLibrary& Mosquitto();
