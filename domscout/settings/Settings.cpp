/*
 * Moves the settings between the record and its file, driven by one table that ties each section
 * and key to a field, a default and, for numbers, a range. Load and Save both walk that table and
 * choose by the kind of setting in each row, so a new key usually needs only a field and a row.
 * Save starts from the file as it stands and overlays the keys the program owns, which is how
 * everything else in it survives.
 */
#include "settings/Settings.h"

#include "settings/AtomicFile.h"

#include <QFileInfo>

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <utility>

namespace {

// Names for two flags that would otherwise be a bare true: this one belongs to the row, the next
// to the text setting inside it.
constexpr bool kSetByHand = true;
constexpr bool kProtected = true;

// The Application, Zone and Net keys stand in the file in this order.
const TSettingKey kSettingKeys[] = {
    {"Application", "ThreadCount", TIntegerSetting{&TIniOptions::ThreadCount, RunDefaults::kSettingsThreadCount}},
    {"Application", "FastCheck", TBoolSetting{&TIniOptions::FastCheck, false}},
    {"Application", "Language", TTextSetting{&TIniOptions::Language, "auto"}},
    {"Application", "MaxTries",
        TIntegerSetting{&TIniOptions::MaxTries, RunDefaults::kMaxTries, 1, RunDefaults::kMostTries}, kSetByHand},
    {"Application", "RetryDelayMs",
        TIntegerSetting{&TIniOptions::RetryDelayMs, RunDefaults::kRetryBaseDelayMs, 0, 3600000}, kSetByHand},
    {"Application", "DownBoundSeconds",
        TIntegerSetting{&TIniOptions::DownBoundSeconds, RunDefaults::kDownBoundSeconds, 1, 86400}, kSetByHand},
    {"Application", "WhoisTimeoutMs",
        TIntegerSetting{&TIniOptions::WhoisTimeoutMs, RunDefaults::kWhoisQueryTimeoutMs, 100, 600000}, kSetByHand},
    {"Application", "WebTimeoutMs",
        TIntegerSetting{&TIniOptions::WebTimeoutMs, static_cast<int32_t>(RunDefaults::kWebTimeoutMs), 100, 600000},
        kSetByHand},
    {"Zone", "Enabled", TBoolSetting{&TIniOptions::ZonePrefilter, true}},
    {"Zone", "MaxAgeDays", TIntegerSetting{&TIniOptions::ZoneMaxAgeDays, RunDefaults::kZoneMaxAgeDays, 0}},
    {"Net", "SocketEnabled", TBoolSetting{&TIniOptions::SocketEnabled, false}},
    {"Net", "SocketPort", TIntegerSetting{&TIniOptions::SocketPort, RunDefaults::kProxyPort}},
    {"Net", "SocketUser", TTextSetting{&TIniOptions::SocketUser, RunDefaults::kProxyUser}},
    {"Net", "SocketPw", TTextSetting{&TIniOptions::SocketPw, "", kProtected}},
    {"Net", "SocketIP", TTextSetting{&TIniOptions::SocketIP, RunDefaults::kProxyHost}},
    {"Net", "WebWhoisHost", TTextSetting{&TIniOptions::WebWhoisHost, ""}, kSetByHand},
    {"Net", "CaFile", TTextSetting{&TIniOptions::CaFile, ""}, kSetByHand},
};

} // namespace

std::span<const TSettingKey> SettingKeys()
{
    return kSettingKeys;
}

void TIniOptions::Load(const QString &path, const TSecretProtector &protector)
{
    // PasswordLost keeps its earlier value here too, since it is reset only in the other Load.
    if (!QFileInfo::exists(path))
        return;
    std::string bytes;
    ReadWholeFile(path, bytes); // an unreadable file gives the defaults
    Load(TIniFile::Parse(bytes), protector);
}

void TIniOptions::Load(const TIniFile &ini, const TSecretProtector &protector)
{
    PasswordLost = false;
    for (const TSettingKey &entry : kSettingKeys) {
        if (const auto *number = std::get_if<TIntegerSetting>(&entry.value)) {
            const int32_t read = ini.ReadInteger(entry.section, entry.key, number->fallback);
            // MaxTries runs from 1 to 20, so a written 50 reads as 20 and -3 as 1, while a missing
            // key gives 3. Rows that name no bounds have the full 32-bit range, and the clamp
            // leaves them unchanged.
            this->*number->field = std::clamp(read, number->least, number->most);
        } else if (const auto *flag = std::get_if<TBoolSetting>(&entry.value)) {
            this->*flag->field = ini.ReadBool(entry.section, entry.key, flag->fallback);
        } else if (const auto *text = std::get_if<TTextSetting>(&entry.value)) {
            std::string &field = this->*text->field;
            // Assigning a string does not clear the characters it held before, so an old password
            // has to be wiped first.
            WipeSecret(field);
            field = ini.ReadString(entry.section, entry.key, text->fallback);
            // A password without the prefix was typed in by hand and is taken as it is; the next
            // Save stores it protected.
            if (text->secret && TSecretProtector::LooksProtected(field)) {
                std::optional<std::string> opened = protector.Unprotect(field);
                // The table has a single secret row. A second one would overwrite the flag set by
                // the first, so it would need to be combined here.
                PasswordLost = !opened;
                // What is wiped here is the stored text. Unprotect reads from this field, so it
                // has to run before the wipe.
                WipeSecret(field);
                field = opened ? std::move(*opened) : std::string();
            }
        }
    }
}

void TIniOptions::Save(const QString &path, const TSecretProtector &protector) const
{
    std::string bytes;
    // Going on with empty bytes would replace the file and lose the user's comments and
    // hand-written keys. A file that does not exist is fine and starts an empty document.
    if (QFileInfo::exists(path) && !ReadWholeFile(path, bytes))
        throw std::runtime_error("cannot read " + path.toStdString());
    // Checked for all rows before anything is changed. WriteString would drop the break without a
    // word and store "a", LF, "b" as "ab"; this way the caller hears of it, and no user key has
    // been created yet.
    for (const TSettingKey &entry : kSettingKeys) {
        const auto *text = std::get_if<TTextSetting>(&entry.value);
        if (!entry.setByHand && text && TIniFile::HasLineBreakOrNul(this->*text->field))
            throw std::invalid_argument("a line break in " + std::string(entry.key));
    }
    TIniFile ini = TIniFile::Parse(bytes);
    for (const TSettingKey &entry : kSettingKeys) {
        // Keys set by hand are neither changed nor added, so a file without them does not gain
        // them.
        if (entry.setByHand)
            continue;
        if (const auto *number = std::get_if<TIntegerSetting>(&entry.value)) {
            ini.WriteInteger(entry.section, entry.key, this->*number->field);
        } else if (const auto *flag = std::get_if<TBoolSetting>(&entry.value)) {
            ini.WriteBool(entry.section, entry.key, this->*flag->field);
        } else if (const auto *text = std::get_if<TTextSetting>(&entry.value)) {
            const std::string &value = this->*text->field;
            // An empty password is stored as an empty value. Protected, it would carry the prefix
            // and could later be reported as lost when nothing had been entered. Any other
            // password gets a new box, so its text changes on every Save.
            if (text->secret && !value.empty())
                ini.WriteString(entry.section, entry.key, protector.Protect(value));
            else
                ini.WriteString(entry.section, entry.key, value);
        }
    }
    // The only write to the settings file, made last, so an exception from any step above leaves
    // the old file as it was.
    WriteFileAtomically(path, ini.Serialize(), 0600);
}
