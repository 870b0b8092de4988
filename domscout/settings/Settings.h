#pragma once

#include "settings/IniFile.h"
#include "settings/RunDefaults.h"
#include "settings/SecretProtector.h"
#include "util/TextTools.h"

#include <QString>

#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <variant>

// The user's settings: one field for each key of domscout.ini (SettingKeys
// says which key, its default and its range).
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
    // Keys a user writes into the file by hand; the program reads them and
    // never writes them.
    std::string WebWhoisHost; // the web whois report's "host" or "host:port"; empty: the built-in one
    std::string CaFile;       // certificate authorities trusted besides the system's (PEM)
    int32_t MaxTries = RunDefaults::kMaxTries;
    int32_t RetryDelayMs = RunDefaults::kRetryBaseDelayMs;
    int32_t DownBoundSeconds = RunDefaults::kDownBoundSeconds;
    int32_t WhoisTimeoutMs = RunDefaults::kWhoisQueryTimeoutMs;              // a whole port-43 exchange
    int32_t WebTimeoutMs = static_cast<int32_t>(RunDefaults::kWebTimeoutMs); // a whole web report request
    // Set by Load when the stored password was protected but can no longer be
    // opened (another machine id, the user key gone): SocketPw is then empty
    // and the user has to enter the password again.
    bool PasswordLost = false;

    TIniOptions() = default;
    TIniOptions(const TIniOptions &) = default;
    TIniOptions &operator=(const TIniOptions &) = default;
    ~TIniOptions() { WipeSecret(SocketPw); }

    // Reads every key when the file exists; a missing or unreadable key gets
    // its default, a number outside its range the nearest end of it. A
    // missing file leaves the record as it is. SocketPw is unprotected; a
    // value written by hand without protection is the password itself.
    void Load(const QString &path, const TSecretProtector &protector = TSecretProtector::ForCurrentUser());
    // The same from a settings file already read.
    void Load(const TIniFile &file, const TSecretProtector &protector = TSecretProtector::ForCurrentUser());

    // Writes the keys the program owns (SocketPw protected) and keeps every
    // other key, section and comment of the file. The file is replaced
    // atomically and is readable by its owner only. Throws std::runtime_error
    // naming the file, or std::invalid_argument when a value holds a line
    // break or NUL.
    void Save(const QString &path, const TSecretProtector &protector = TSecretProtector::ForCurrentUser()) const;
};

struct TIntegerSetting {
    int32_t TIniOptions::*field;
    int32_t fallback;
    int32_t least = std::numeric_limits<int32_t>::min();
    int32_t most = std::numeric_limits<int32_t>::max();
};

struct TBoolSetting {
    bool TIniOptions::*field;
    bool fallback;
};

struct TTextSetting {
    std::string TIniOptions::*field;
    std::string_view fallback;
    // Stored protected by the user's key (see TSecretProtector).
    bool secret = false;
};

// One key of domscout.ini: where it stands, which field holds it, and what a
// missing or unreadable value reads as.
struct TSettingKey {
    std::string_view section;
    std::string_view key;
    std::variant<TIntegerSetting, TBoolSetting, TTextSetting> value;
    // True for the keys a user writes by hand: Save leaves them as they are.
    bool setByHand = false;
};

// Every key of domscout.ini, in the order Save writes them.
std::span<const TSettingKey> SettingKeys();
