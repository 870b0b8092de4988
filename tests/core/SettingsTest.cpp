/*
 * Checks the settings record against real files: each settings test gets its own temporary folder,
 * puts bytes into an INI file there, runs Load or Save, and compares the record or the file text
 * afterwards. The program's key table and a second table written out here are walked in step by
 * index, so a changed name, default or order in one shows up against the other. Table-driven tests
 * build their file text and field values from the key entries, while the others use literal files.
 * Load and Save both take a secret protector, because the password is the one value stored in
 * another form than it has in memory. The last test covers the choice of a portable data folder
 * and touches no settings.
 */
#include "settings/Settings.h"
#include "InstallPaths.h"
#include "settings/AtomicFile.h"
#include "settings/DataFolder.h"
#include "settings/IniFile.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <sys/stat.h>

namespace {

// One test's private folder, removed along with the QTemporaryDir. The member order matters: path
// and protector are initialised from dir, so dir has to be declared before them. No INI file
// exists until Write or Save makes one, which the missing-file test relies on.
struct SettingsFolder {
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("domscout.ini"));
    TSecretProtector protector{dir.filePath(QStringLiteral("key")), "machine-a"};

    void Write(const std::string &bytes) const { WriteFileAtomically(path, bytes); }
    std::string Read() const
    {
        std::string bytes;
        ReadWholeFile(path, bytes);
        return bytes;
    }
};

// The keys of domscout.ini as users' files hold them: what a missing or
// unreadable value reads as, and for numbers the range a value is clamped
// into. Keys set by hand are read and never written.
struct DocumentedKey {
    std::string section;
    std::string key;
    std::string fallback;
    // An empty bound means the tests check no limit on that side. It does not say that the program
    // has none.
    std::optional<int32_t> least = {};
    std::optional<int32_t> most = {};
    bool setByHand = false;
};

// Rows must stand in the same order as SettingKeys(), since the tests pair the two by index. In
// text rows the two empty braces skip the bounds to reach setByHand. MaxAgeDays gives a lower
// bound alone, so -1 is expected to read as 0 and no upper limit is tried.
const DocumentedKey kDocumentedKeys[] = {
    {"Application", "ThreadCount", "20"},
    {"Application", "FastCheck", "0"},
    {"Application", "Language", "auto"},
    {"Application", "MaxTries", "3", 1, 20, true},
    {"Application", "RetryDelayMs", "2000", 0, 3600000, true},
    {"Application", "DownBoundSeconds", "60", 1, 86400, true},
    {"Application", "WhoisTimeoutMs", "30000", 100, 600000, true},
    {"Application", "WebTimeoutMs", "40000", 100, 600000, true},
    {"Zone", "Enabled", "1"},
    {"Zone", "MaxAgeDays", "7", 0},
    {"Net", "SocketEnabled", "0"},
    {"Net", "SocketPort", "80"},
    {"Net", "SocketUser", "USER"},
    {"Net", "SocketPw", ""},
    {"Net", "SocketIP", "127.0.0.1"},
    {"Net", "WebWhoisHost", "", {}, {}, true},
    {"Net", "CaFile", "", {}, {}, true},
};

// The field of `entry` in `options`, written as the file writes it.
std::string FieldText(const TIniOptions &options, const TSettingKey &entry)
{
    if (const auto *number = std::get_if<TIntegerSetting>(&entry.value))
        return std::to_string(options.*number->field);
    if (const auto *flag = std::get_if<TBoolSetting>(&entry.value))
        return options.*flag->field ? "1" : "0";
    // A value that is neither number nor flag must be text here; a further kind added to the
    // variant would make std::get throw instead of giving a wrong string.
    return options.*std::get<TTextSetting>(entry.value).field;
}

// A value of `entry` that is neither its default nor the empty record's.
std::string OtherValue(const TSettingKey &entry)
{
    // Steps one up from the default, or one down when the default is already the maximum, so Load
    // does not clamp the result. MaxTries, with default 3 and maximum 20, gives 4.
    if (const auto *number = std::get_if<TIntegerSetting>(&entry.value))
        return std::to_string(number->fallback < number->most ? number->fallback + 1 : number->fallback - 1);
    if (const auto *flag = std::get_if<TBoolSetting>(&entry.value))
        return flag->fallback ? "0" : "1";
    return "value of " + std::string(entry.key);
}

// Reverse of FieldText, taking the same spelling. Number text must parse, because std::stoi throws
// otherwise, and for a flag any text but "1" means false.
void SetField(TIniOptions &options, const TSettingKey &entry, const std::string &text)
{
    if (const auto *number = std::get_if<TIntegerSetting>(&entry.value))
        options.*number->field = std::stoi(text);
    else if (const auto *flag = std::get_if<TBoolSetting>(&entry.value))
        options.*flag->field = text == "1";
    else
        options.*std::get<TTextSetting>(entry.value).field = text;
}

// Builds a complete file of one section and one key, so every other key is missing when it is
// loaded.
std::string Line(const TSettingKey &entry, const std::string &value)
{
    return "[" + std::string(entry.section) + "]\r\n" + std::string(entry.key) + "=" + value + "\r\n";
}

} // namespace

TEST(Settings, TheTableHoldsEveryKeyOfUsersFilesWithItsDefault)
{
    const std::span<const TSettingKey> keys = SettingKeys();
    // Stops the test on a mismatch, because the loop below uses one index for both tables and
    // could run past the end of the shorter one.
    ASSERT_EQ(keys.size(), std::size(kDocumentedKeys));
    SettingsFolder folder;
    folder.Write("[Other]\r\nx=1\r\n"); // the file exists, none of the keys does
    TIniOptions defaults;
    defaults.Load(folder.path, folder.protector);
    for (size_t i = 0; i < keys.size(); ++i) {
        const DocumentedKey &documented = kDocumentedKeys[i];
        SCOPED_TRACE(documented.key);
        EXPECT_EQ(keys[i].section, documented.section);
        EXPECT_EQ(keys[i].key, documented.key);
        EXPECT_EQ(keys[i].setByHand, documented.setByHand);
        EXPECT_EQ(FieldText(defaults, keys[i]), documented.fallback);
    }
}

TEST(Settings, GarbledNumbersReadAsTheDefaultAndOutOfRangeOnesClamp)
{
    SettingsFolder folder;
    for (size_t i = 0; i < SettingKeys().size(); ++i) {
        const TSettingKey &entry = SettingKeys()[i];
        const DocumentedKey &documented = kDocumentedKeys[i];
        // Text has no garbled form and no range, so these checks cover numbers and flags.
        if (std::holds_alternative<TTextSetting>(entry.value))
            continue;
        SCOPED_TRACE(documented.key);
        // Nothing, letters, digits with trailing letters, and a number too large for 32 bits. The
        // last one must fall back to the default and not clamp to the maximum, so overflow counts
        // as unreadable and not as out of range.
        for (const std::string garbled : {"", "abc", "12abc", "99999999999"}) {
            TIniOptions options;
            // The field starts away from its default, so the check passes only if Load really
            // overwrites it. ThreadCount starts at 21 here and must come back as 20.
            SetField(options, entry, OtherValue(entry));
            folder.Write(Line(entry, garbled));
            options.Load(folder.path, folder.protector);
            EXPECT_EQ(FieldText(options, entry), documented.fallback) << "read from '" << garbled << "'";
        }
        // Pairs of the number written and the number expected back, one step outside each
        // documented bound. For MaxTries these are 0 read as 1, and 21 read as 20.
        std::vector<std::pair<std::string, std::string>> readAs;
        if (documented.least)
            readAs.emplace_back(std::to_string(int64_t{*documented.least} - 1), std::to_string(*documented.least));
        if (documented.most)
            readAs.emplace_back(std::to_string(int64_t{*documented.most} + 1), std::to_string(*documented.most));
        for (const auto &[written, read] : readAs) {
            TIniOptions options;
            folder.Write(Line(entry, written));
            options.Load(folder.path, folder.protector);
            EXPECT_EQ(FieldText(options, entry), read) << "read from '" << written << "'";
        }
    }
}

TEST(Settings, EveryKeyRoundTripsAndKeysSetByHandStayAsWritten)
{
    SettingsFolder folder;
    TIniFile handWritten;
    TIniOptions saved;
    for (const TSettingKey &entry : SettingKeys()) {
        if (entry.setByHand)
            handWritten.WriteString(entry.section, entry.key, OtherValue(entry));
        else
            SetField(saved, entry, OtherValue(entry));
    }
    // The keys set by hand must be in the file before Save runs, since Save works on top of what
    // is there. If it wrote those keys too, the defaults held in the saved record would replace
    // these values and the loop below would fail.
    folder.Write(handWritten.Serialize());
    saved.Save(folder.path, folder.protector); // holds the defaults of the keys set by hand

    TIniOptions loaded;
    loaded.Load(folder.path, folder.protector);
    for (const TSettingKey &entry : SettingKeys())
        EXPECT_EQ(FieldText(loaded, entry), OtherValue(entry)) << entry.key;
    // The password has just loaded back correctly, so its absence from the file as plain text
    // shows that it was stored in protected form.
    EXPECT_EQ(folder.Read().find("value of SocketPw"), std::string::npos);
}

TEST(Settings, ANewFileHoldsTheKeysTheProgramWritesInTheirSections)
{
    SettingsFolder folder;
    TIniOptions().Save(folder.path, folder.protector);
    // These are the initial values of a fresh record, not the fallbacks Load uses: ThreadCount is
    // 0 here but reads as 20 when its key is missing. Keys set by hand do not appear, and an empty
    // password is stored as an empty value.
    EXPECT_EQ(folder.Read(),
        "[Application]\r\nThreadCount=0\r\nFastCheck=0\r\nLanguage=auto\r\n\r\n"
        "[Zone]\r\nEnabled=1\r\nMaxAgeDays=7\r\n\r\n"
        "[Net]\r\nSocketEnabled=0\r\nSocketPort=0\r\nSocketUser=\r\nSocketPw=\r\nSocketIP=\r\n");
}

TEST(Settings, MissingFileLeavesTheRecordAlone)
{
    SettingsFolder folder;
    TIniOptions options;
    options.Load(folder.path, folder.protector);
    EXPECT_EQ(options.ThreadCount, 0);
    EXPECT_EQ(options.SocketPort, 0);
    EXPECT_EQ(options.SocketIP, "");
    EXPECT_EQ(options.SocketUser, "");
}

TEST(Settings, DefaultsForMissingOrUnreadableKeys)
{
    SettingsFolder folder;
    // Three cases in one file: a number that does not parse, a flag with no text, and a Net
    // section that is missing altogether.
    folder.Write("[Application]\r\nThreadCount=abc\r\nFastCheck=\r\n");
    TIniOptions options;
    options.Load(folder.path, folder.protector);
    EXPECT_EQ(options.ThreadCount, 20);
    EXPECT_FALSE(options.FastCheck);
    EXPECT_FALSE(options.SocketEnabled);
    EXPECT_EQ(options.SocketPort, 80);
    EXPECT_EQ(options.SocketUser, "USER");
    EXPECT_EQ(options.SocketPw, "");
    EXPECT_EQ(options.SocketIP, "127.0.0.1");
}

TEST(Settings, RoundTripKeepsUnknownKeysAndProtectsThePassword)
{
    SettingsFolder folder;
    // One unknown key sits in a section that Save writes to and another in a section of its own,
    // so both ways of losing foreign content are covered.
    folder.Write("; hand-written\r\n[Application]\r\nTheme=dark\r\n[Extra]\r\nx=1\r\n");
    TIniOptions saved;
    saved.ThreadCount = 35;
    saved.FastCheck = true;
    saved.SocketEnabled = true;
    saved.SocketPort = 3128;
    saved.SocketUser = "alice";
    saved.SocketPw = "s3cret=&pw";
    saved.SocketIP = "proxy.example";
    saved.Save(folder.path, folder.protector);

    const std::string text = folder.Read();
    EXPECT_EQ(text.find("s3cret"), std::string::npos);
    EXPECT_NE(text.find("Theme=dark"), std::string::npos);
    EXPECT_NE(text.find("[Extra]\r\nx=1"), std::string::npos);
    EXPECT_NE(text.find("FastCheck=1"), std::string::npos);
    EXPECT_NE(text.find("ThreadCount=35"), std::string::npos);

    struct stat info { };
    ASSERT_EQ(stat(QFile::encodeName(folder.path).constData(), &info), 0);
    // The mask drops the file type bits. What remains must be read and write for the owner alone,
    // as the file holds the password.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    TIniOptions loaded;
    loaded.Load(folder.path, folder.protector);
    EXPECT_EQ(loaded.ThreadCount, 35);
    EXPECT_TRUE(loaded.FastCheck);
    EXPECT_TRUE(loaded.SocketEnabled);
    EXPECT_EQ(loaded.SocketPort, 3128);
    EXPECT_EQ(loaded.SocketUser, "alice");
    EXPECT_EQ(loaded.SocketPw, "s3cret=&pw");
    EXPECT_EQ(loaded.SocketIP, "proxy.example");
}

TEST(Settings, ClearTextPasswordIsUsedThenProtectedOnSave)
{
    SettingsFolder folder;
    folder.Write("[Net]\r\nSocketPw=typed by hand\r\n");
    TIniOptions options;
    options.Load(folder.path, folder.protector);
    EXPECT_EQ(options.SocketPw, "typed by hand");
    options.Save(folder.path, folder.protector);
    EXPECT_EQ(folder.Read().find("typed by hand"), std::string::npos);
    TIniOptions again;
    again.Load(folder.path, folder.protector);
    EXPECT_EQ(again.SocketPw, "typed by hand");
}

TEST(Settings, ProtectedValueIsUnreadableForAnotherUserOrMachine)
{
    SettingsFolder folder;
    const std::string stored = folder.protector.Protect("pw");
    ASSERT_EQ(folder.protector.Unprotect(stored), std::optional<std::string>("pw"));

    // Each reader differs from the writer in one thing: this one shares the key folder but has
    // another machine name, the next has the same machine name but another key folder. Either
    // difference alone must make the stored text unreadable.
    const TSecretProtector otherMachine(folder.dir.filePath(QStringLiteral("key")), "machine-b");
    const TSecretProtector otherUser(folder.dir.filePath(QStringLiteral("other-user")), "machine-a");
    EXPECT_FALSE(otherMachine.Unprotect(stored).has_value());
    EXPECT_FALSE(otherUser.Unprotect(stored).has_value());
    // Read by another user or machine, or after the key file is gone, the
    // stored text is no password: it reads as empty and the loss is noted.
    folder.Write("[Net]\r\nSocketPw=" + stored + "\r\n");
    TIniOptions options;
    options.Load(folder.path, folder.protector);
    EXPECT_EQ(options.SocketPw, "pw");
    EXPECT_FALSE(options.PasswordLost);
    for (const TSecretProtector *reader : {&otherMachine, &otherUser}) {
        // The record is reused and still holds "pw" from the load above, so Load has to clear the
        // old password and not merely skip the unreadable one.
        options.Load(folder.path, *reader);
        EXPECT_EQ(options.SocketPw, "");
        EXPECT_TRUE(options.PasswordLost);
    }

    struct stat info { };
    ASSERT_EQ(stat(QFile::encodeName(folder.dir.filePath(QStringLiteral("key/secret.key"))).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(Settings, FailingWriteNamesTheFile)
{
    SettingsFolder folder;
    const QString missingFolder = folder.dir.filePath(QStringLiteral("no/such/folder/domscout.ini"));
    TIniOptions options;
    try {
        options.Save(missingFolder, folder.protector);
        // Reached only if Save returned normally. An exception of a type not derived from
        // std::runtime_error would pass the handler below and fail the test too.
        FAIL() << "no error";
    } catch (const std::runtime_error &error) {
        EXPECT_NE(std::string(error.what()).find(missingFolder.toStdString()), std::string::npos);
    }
}

TEST(Settings, SaveRefusesValuesWithLineBreaks)
{
    SettingsFolder folder;
    folder.Write("[Update]\r\nPublicKey=ours\r\n");
    for (std::string TIniOptions::*field : {&TIniOptions::SocketUser, &TIniOptions::SocketPw, &TIniOptions::SocketIP}) {
        TIniOptions options;
        // Written out raw, this value would end its own line and add a second Update section with
        // a different PublicKey. The password is refused like the other two fields, although it is
        // stored in protected form.
        options.*field = "a\r\n[Update]\r\nPublicKey=theirs";
        EXPECT_THROW(options.Save(folder.path, folder.protector), std::invalid_argument);
    }
    // The file must be unchanged byte for byte after three refusals, so values have to be checked
    // before anything is written.
    EXPECT_EQ(folder.Read(), "[Update]\r\nPublicKey=ours\r\n");
}

TEST(DataFolder, AProgramKeepsItsDataBesideItselfOnlyOutsideTheSystemsProgramFolders)
{
    QTemporaryDir own;
    EXPECT_TRUE(IsPortableFolder(own.path()));
    EXPECT_FALSE(IsPortableFolder(QString()));
    EXPECT_FALSE(IsPortableFolder(QStringLiteral("/usr/bin"))); // even for root, who may write there
    // The trailing slash must not make the same folder look like a different one.
    EXPECT_FALSE(IsPortableFolder(QStringLiteral("/usr/bin/")));
    EXPECT_FALSE(IsPortableFolder(QStringLiteral(DOMSCOUT_INSTALLED_BIN_FOLDER)));
}
