#pragma once

#include "settings/IniFile.h"
#include "settings/SecretProtector.h"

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

    // Reads the seven keys when the file exists; a missing or unreadable key
    // gets its default. A missing file leaves the record as it is. SocketPw is
    // unprotected; a value that does not unprotect is the password itself.
    void Load(const QString &path, const TSecretProtector &protector = TSecretProtector::ForCurrentUser());
    // The same from a settings file already read.
    void Load(const TIniFile &file, const TSecretProtector &protector = TSecretProtector::ForCurrentUser());

    // Writes the seven keys (SocketPw protected) and keeps every other key,
    // section and comment of the file. The file is replaced atomically and is
    // readable by its owner only. Throws std::runtime_error naming the file.
    void Save(const QString &path, const TSecretProtector &protector = TSecretProtector::ForCurrentUser()) const;
};
