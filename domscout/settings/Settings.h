#pragma once

#include "checkers/TextTools.h"
#include "settings/IniFile.h"
#include "settings/RunDefaults.h"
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
    // The interface language: "auto" (Chinese on a Chinese system, English
    // elsewhere), "zh_CN" or "en".
    std::string Language = "auto";
    // Zone files decide registered names before any query, while their zone
    // is at most ZoneMaxAgeDays old.
    bool ZonePrefilter = true;
    int32_t ZoneMaxAgeDays = RunDefaults::kZoneMaxAgeDays;
    // Set by Load when the stored password was protected but can no longer be
    // opened (another machine id, the user key gone): SocketPw is then empty
    // and the user has to enter the password again.
    bool PasswordLost = false;

    TIniOptions() = default;
    TIniOptions(const TIniOptions &) = default;
    TIniOptions &operator=(const TIniOptions &) = default;
    ~TIniOptions() { WipeSecret(SocketPw); }

    // Reads the keys when the file exists; a missing or unreadable key
    // gets its default. A missing file leaves the record as it is. SocketPw is
    // unprotected; a value written by hand without protection is the password
    // itself.
    void Load(const QString &path, const TSecretProtector &protector = TSecretProtector::ForCurrentUser());
    // The same from a settings file already read.
    void Load(const TIniFile &file, const TSecretProtector &protector = TSecretProtector::ForCurrentUser());

    // Writes the keys (SocketPw protected) and keeps every other key,
    // section and comment of the file. The file is replaced atomically and is
    // readable by its owner only. Throws std::runtime_error naming the file,
    // or std::invalid_argument when a value holds a line break or NUL.
    void Save(const QString &path, const TSecretProtector &protector = TSecretProtector::ForCurrentUser()) const;
};
