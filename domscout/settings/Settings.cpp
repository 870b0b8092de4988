#include "settings/Settings.h"

#include "settings/AtomicFile.h"
#include "settings/RunDefaults.h"

#include <QFileInfo>

#include <algorithm>
#include <stdexcept>
#include <utility>

void TIniOptions::Load(const QString &path, const TSecretProtector &protector)
{
    if (!QFileInfo::exists(path))
        return;
    std::string bytes;
    ReadWholeFile(path, bytes); // an unreadable file gives the defaults
    Load(TIniFile::Parse(bytes), protector);
}

void TIniOptions::Load(const TIniFile &ini, const TSecretProtector &protector)
{
    ThreadCount = ini.ReadInteger("Application", "ThreadCount", RunDefaults::kSettingsThreadCount);
    FastCheck = ini.ReadBool("Application", "FastCheck", false);
    Language = ini.ReadString("Application", "Language", "auto");
    ZonePrefilter = ini.ReadBool("Zone", "Enabled", true);
    ZoneMaxAgeDays = std::max(0, ini.ReadInteger("Zone", "MaxAgeDays", RunDefaults::kZoneMaxAgeDays));
    SocketEnabled = ini.ReadBool("Net", "SocketEnabled", false);
    SocketPort = ini.ReadInteger("Net", "SocketPort", RunDefaults::kProxyPort);
    SocketUser = ini.ReadString("Net", "SocketUser", RunDefaults::kProxyUser);
    std::string storedPassword = ini.ReadString("Net", "SocketPw", "");
    WipeSecret(SocketPw);
    PasswordLost = false;
    if (TSecretProtector::LooksProtected(storedPassword)) {
        std::optional<std::string> opened = protector.Unprotect(storedPassword);
        PasswordLost = !opened;
        SocketPw = opened ? std::move(*opened) : std::string();
    } else {
        SocketPw = storedPassword;
    }
    WipeSecret(storedPassword);
    SocketIP = ini.ReadString("Net", "SocketIP", RunDefaults::kProxyHost);
}

void TIniOptions::Save(const QString &path, const TSecretProtector &protector) const
{
    std::string bytes;
    if (QFileInfo::exists(path) && !ReadWholeFile(path, bytes))
        throw std::runtime_error("cannot read " + path.toStdString());
    for (const auto &[key, value] : {std::pair{"SocketUser", &SocketUser}, std::pair{"SocketPw", &SocketPw},
             std::pair{"SocketIP", &SocketIP}, std::pair{"Language", &Language}}) {
        if (TIniFile::HasLineBreakOrNul(*value))
            throw std::invalid_argument(std::string("a line break in ") + key);
    }
    TIniFile ini = TIniFile::Parse(bytes);

    ini.WriteInteger("Application", "ThreadCount", ThreadCount);
    ini.WriteBool("Application", "FastCheck", FastCheck);
    ini.WriteString("Application", "Language", Language);
    ini.WriteBool("Zone", "Enabled", ZonePrefilter);
    ini.WriteInteger("Zone", "MaxAgeDays", ZoneMaxAgeDays);
    ini.WriteBool("Net", "SocketEnabled", SocketEnabled);
    ini.WriteInteger("Net", "SocketPort", SocketPort);
    ini.WriteString("Net", "SocketUser", SocketUser);
    ini.WriteString("Net", "SocketPw", SocketPw.empty() ? std::string() : protector.Protect(SocketPw));
    ini.WriteString("Net", "SocketIP", SocketIP);

    WriteFileAtomically(path, ini.Serialize(), 0600);
}
