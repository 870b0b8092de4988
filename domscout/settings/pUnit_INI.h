#pragma once

#include <QString>

#include <cstdint>
#include <string>

// The user's settings, in the order of the settings file's keys.
struct TIniOptions {
    int32_t ThreadCount = 0;
    bool FastCheck = false;
    bool SocketEnabled = false;
    int32_t SocketPort = 0;
    std::string SocketUser;
    std::string SocketPw;
    std::string SocketIP;
};
