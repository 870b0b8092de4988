/*
 * Feeds whois answers to the classifier and checks the verdict, the reason and the wait it
 * reports. The first test reads captured answers from the fixture folders and takes the expected
 * class from each file's name; the other two use tables of short answers written for one rule
 * each. Together they hold the classifier to an order: a throttle notice comes before a free
 * phrase, and a free phrase or a record counts only when nothing shows that the answer is about
 * another name.
 */
#include "checkers/WhoisAnswer.h"
#include "FakeServers.h"
#include "OutcomeKind.h"
#include "resources/DefaultWhoisTable.h"
#include "settings/IniFile.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

// "registered-google.com.txt" -> "google.com", "registered-google.ie--2021.txt"
// -> "google.ie"; a throttled capture names its domain last, if at all.
std::string DomainOf(QString file, const QString &ext)
{
    // Goes first, so that the last four characters are the ".txt" the next step cuts:
    // "registered-x.com.mime.txt" becomes "registered-x.com.txt".
    file.remove(QStringLiteral(".mime"));
    file.chop(4); // ".txt"
    // The date is cut before the name is split at dashes, or its own dashes would be taken for
    // part of the name.
    if (const qsizetype dated = file.indexOf(QStringLiteral("--")); dated >= 0)
        file.truncate(dated);
    // For registered and free captures everything after the first dash is kept, so a domain with
    // dashes of its own stays whole. A throttled capture can have more words in front, so only its
    // last piece is taken.
    const QString domain = file.startsWith(QStringLiteral("throttled-")) ? file.section(QLatin1Char('-'), -1)
                                                                         : file.section(QLatin1Char('-'), 1);
    // When what is left does not end in the folder's extension it is no domain, and a made-up one
    // is used: "throttled-busy.txt" under "com" gives "busy" and so "example.com".
    return domain.endsWith(QLatin1Char('.') + ext) ? domain.toStdString() : "example." + ext.toStdString();
}

// The captures whose class is certain today: every registered and throttled
// answer, and the newest free answer of each extension (older free texts
// changed since; tv changed operator after its newest capture).
QStringList CapturesOf(const QDir &folder, const QString &ext)
{
    QStringList files = folder.entryList({QStringLiteral("registered-*.txt"), QStringLiteral("throttled-*.txt")});
    const QStringList newer = folder.entryList({QStringLiteral("free-likexian-*.txt")});
    // This pattern also matches the free-likexian files, so an empty list means that there is no
    // free capture at all.
    const QStringList any = folder.entryList({QStringLiteral("free-*.txt")});
    // Adds at most one free capture, the first in the folder's sort order, and prefers the
    // free-likexian group when it has any.
    if (ext != QLatin1String("tv") && !any.isEmpty())
        files.append(newer.isEmpty() ? any.first() : newer.first());
    return files;
}

} // namespace

// Every known throttle text counts for every extension: the captures are
// read with no phrases of their own.
TEST(WhoisAnswer, EveryRealCaptureKeepsItsClass)
{
    // The free phrases come from the program's built-in table, so this test checks the table's
    // entries along with the classifier.
    const TIniFile table = TIniFile::Parse(deWhois());
    int checked = 0;
    for (const char *folder : {"whois", "whois-throttled"}) {
        const QDir root(QStringLiteral(FIXTURES_DIR "/") + QString::fromLatin1(folder));
        // Each subfolder is named after an extension, and that name is also the section looked up
        // in the table. A missing token_0 gives an empty phrase.
        for (const QString &ext : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            const std::string freePhrase = table.ReadString(ext.toStdString(), "token_0", "");
            for (const QString &file : CapturesOf(QDir(root.filePath(ext)), ext)) {
                const std::string answer
                    = ReadFixtureFile(std::string(folder) + "/" + ext.toStdString() + "/" + file.toStdString());
                // The empty last argument means no phrases of the extension's own.
                const Outcome outcome = ClassifyWhoisAnswer(answer, DomainOf(file, ext), freePhrase, {});
                // The file name's prefix is the expected class: throttled is unknown, free is
                // free, and what remains of the captures chosen above is registered and so taken.
                const Verdict expected = file.startsWith(QStringLiteral("throttled")) ? Verdict::Unknown
                    : file.startsWith(QStringLiteral("free"))                         ? Verdict::Free
                                                                                      : Verdict::Taken;
                EXPECT_EQ(outcome.verdict, expected) << folder << "/" << ext.toStdString() << "/" << file.toStdString()
                                                     << " " << ReasonCodeName(outcome.reasonCode);
                // Several causes can lead to Unknown, so the reason is checked too; an answer that
                // was merely not understood must not pass as a throttled one.
                if (expected == Verdict::Unknown) {
                    EXPECT_EQ(outcome.reasonCode, ReasonCode::Throttled) << file.toStdString();
                }
                ++checked;
            }
        }
    }
    // With a wrong or empty fixture folder the loops would run zero times and the test would pass
    // without checking anything.
    EXPECT_GT(checked, 100);
}

TEST(WhoisAnswer, TheOutcomeTable)
{
    // Stand for an extension's own phrases. "Server   Busy" in the table matches "server busy", so
    // case and the number of blanks do not matter.
    const std::vector<std::string> phrases = {"query quota", "server busy"};
    struct Case {
        std::string answer;
        std::string kind;
        ReasonCode reason;
        // Holds a value only where the answer itself says how long to wait; a throttle notice
        // without a time leaves it empty.
        std::optional<std::chrono::seconds> retryAfter;
    };
    // A wait is rounded up to whole seconds, so 0.61 becomes 1 and not 0, and a huge one such as
    // 999999999 is held to kLongestServerWait. A record of a single line counts as cut off and
    // gives no verdict, while the same line followed by a second one gives taken. An answer of
    // blanks and line ends is treated like an empty one.
    const Case cases[] = {
        {"Domain Name: EXAMPLE.ORG\r\nRegistrar: x\r\n", "taken", ReasonCode::None, std::nullopt},
        {"Domain Name: example.org.\r\nRegistrar: x\r\n", "taken", ReasonCode::None, std::nullopt}, // a final dot
        {"NOT FOUND\r\n", "free", ReasonCode::None, std::nullopt},
        {"not found\r\n", "free", ReasonCode::None, std::nullopt},
        {"Domain Name: EXAMPLE.ORG\r\n", "passing", ReasonCode::Cut, std::nullopt}, // closed after a line
        // The common list and the extension's own phrases both count.
        {"WHOIS LIMIT EXCEEDED - SEE WWW.PIR.ORG/WHOIS FOR DETAILS\r\n", "throttled", ReasonCode::Throttled,
            std::nullopt},
        {"Number of allowed queries exceeded.\r\n", "throttled", ReasonCode::Throttled, std::nullopt},
        {"Server   Busy, come back later\r\nNOT FOUND\r\n", "throttled", ReasonCode::Throttled, std::nullopt},
        {"Limit Exceeded\r\nNOT FOUND\r\n", "throttled", ReasonCode::Throttled, std::nullopt}, // throttle first
        {"the WHOIS query quota for 1.2.3.4 has been exceeded\nand will be replenished in 0.61 seconds\n", "throttled",
            ReasonCode::Throttled, std::chrono::seconds(1)},
        {"The WHOIS query quota ... will be replenished in 50 seconds.", "throttled", ReasonCode::Throttled,
            std::chrono::seconds(50)},
        {"The WHOIS query quota ... will be replenished in 999999999 seconds.", "throttled", ReasonCode::Throttled,
            kLongestServerWait},
        {"", "unreachable", ReasonCode::Empty, std::nullopt},
        {" \r\n\t\r\n", "unreachable", ReasonCode::Empty, std::nullopt},
        {"Some text that names nothing\r\n", "unreadable", ReasonCode::Unreadable, std::nullopt},
        {"\x01\xff garbage", "unreadable", ReasonCode::Unreadable, std::nullopt},
    };
    for (const Case &c : cases) {
        // Every row is read for the same name and free phrase, so the rows differ in the answer
        // alone.
        const Outcome outcome = ClassifyWhoisAnswer(c.answer, "example.org", "NOT FOUND", phrases);
        EXPECT_EQ(KindOf(outcome), c.kind) << c.answer;
        EXPECT_EQ(outcome.reasonCode, c.reason) << c.answer;
        EXPECT_EQ(outcome.retryAfter, c.retryAfter) << c.answer;
    }
}

// Answers that once gave a wrong verdict: each comes out as the truth or
// undecided, never the other verdict.
TEST(WhoisAnswer, EvidenceMustBeAboutTheNameAsked)
{
    // Failures are reported by `what` and not by the answer, since some answers hold GBK or stray
    // bytes that would not print readably.
    struct Case {
        const char *what;
        std::string answer;
        std::string freePhrase;
        std::string kind;
        ReasonCode reason;
    };
    // The sentence ends in the same three characters that the UTF-8 phrase below consists of. A
    // match between them therefore needs both a conversion between the encodings and a search
    // inside the longer text.
    const std::string gbkNotRegistered = "\xB8\xC3\xD3\xF2\xC3\xFB\xCE\xB4\xD7\xA2\xB2\xE1"; // 该域名未注册 in GBK
    const std::string utf8NotRegistered = "\xE6\x9C\xAA\xE6\xB3\xA8\xE5\x86\x8C";            // 未注册 in UTF-8
    const std::string gbkQuery = "\xB2\xE9\xD1\xAF";                                         // 查询 in GBK
    const std::string gbkDomain = "\xD3\xF2\xC3\xFB";                                        // 域名 in GBK
    // The name asked is fz0001.org, and many rows hold a longer name around it, such as
    // myfz0001.org, ns1.fz0001.org or fz0001.org.uk. When the answer names such a name as its
    // subject or query, the reason is OtherName; when the name merely turns up in a contact or
    // name server line, it is Unreadable. The full-width colon is a literal of its own because the
    // "f" after it is a hex digit and would be read as part of the escape.
    const Case cases[] = {
        {"another name's free answer", "Domain not found.\r\n>>> query was: myfz0001.org\r\n", "Domain not found.",
            "unreadable", ReasonCode::OtherName},
        {"another name in the free line", "No match for \"MYFZ0001.ORG\".\r\n", "No match for", "unreadable",
            ReasonCode::OtherName},
        {"another name as the query", "%% Query: www.org\r\n%% No entries found\r\n", "No entries found", "unreadable",
            ReasonCode::OtherName},
        {"Nominet names its subject on the next line",
            "    Domain name:\r\n        myfz0001.org\r\n\r\n    Registrar:\r\n", "No match for", "unreadable",
            ReasonCode::OtherName},
        {"the name's own free answer", "No match for \"FZ0001.ORG\".\r\n>>> Last update of whois database\r\n",
            "No match for", "free", ReasonCode::None},
        {"a superstring's record", "Domain Name: MYFZ0001.ORG\r\nRegistrar: x\r\n", "NOT FOUND", "unreadable",
            ReasonCode::OtherName},
        {"a superstring named in a record", "Registrant Email: admin@myfz0001.org\r\nRegistrar: x\r\n", "NOT FOUND",
            "unreadable", ReasonCode::Unreadable},
        {"a longer extension", "Name Server: fz0001.organic\r\nName Server: fz0001.org.uk\r\n", "NOT FOUND",
            "unreadable", ReasonCode::Unreadable},
        {"the name inside another", "Name Server: ns1.fz0001.org\r\nRegistrar: x\r\n", "NOT FOUND", "unreadable",
            ReasonCode::Unreadable},
        {"a contact's address is no record of the name", "Registrant Email: admin@fz0001.org\r\nRegistrar: x\r\n",
            "NOT FOUND", "unreadable", ReasonCode::Unreadable},
        // An echo of the query is no record: with canary=none nothing else
        // would catch a server that answers this way.
        {"an echo of the query, then the end", "% Query: fz0001.org\r\n% Copyright (c) the registry\r\n",
            "No entries found", "unreadable", ReasonCode::Unreadable},
        {"an echo of the query alone", "query: fz0001.org\r\n", "No entries found", "unreadable",
            ReasonCode::Unreadable},
        {"a GBK echo of the query", gbkQuery + ": fz0001.org\r\n\r\n>>> Last update\r\n", utf8NotRegistered,
            "unreadable", ReasonCode::Unreadable},
        {"a record field in a comment", "% Domain Name: fz0001.org\r\n% end of record\r\n", "NOT FOUND", "unreadable",
            ReasonCode::Unreadable},
        // A GBK free phrase is found around a byte that does not decode.
        {"an echo, a UTF-8 phrase and a GBK answer cut inside its last character",
            gbkQuery + ": fz0001.org\r\n" + gbkNotRegistered + "\xB8", utf8NotRegistered, "free", ReasonCode::None},
        {"an echo, a UTF-8 phrase and a stray byte", "% Query: fz0001.org\r\n% " + gbkNotRegistered + "\xFF\r\n",
            utf8NotRegistered, "free", ReasonCode::None},
        // The record fields registries name their subject in.
        {"a Chinese key and a full-width colon",
            gbkDomain
                + "\xA3\xBA"
                  "fz0001.org\r\nRegistrar: x\r\n",
            utf8NotRegistered, "taken", ReasonCode::None},
        {"a key, a tab and the name (SWITCH)", "Domain name\tfz0001.org\r\n\r\nRegistrar\tx\r\n", "NOT FOUND", "taken",
            ReasonCode::None},
        {"blanks before the colon (KRNIC)", "Domain Name            : fz0001.org\r\nRegistrar : x\r\n", "NOT FOUND",
            "taken", ReasonCode::None},
        {"a key in brackets (JPRS)", "a. [Domain Name]                FZ0001.ORG\r\ng. [Organization]  x\r\n",
            "NOT FOUND", "taken", ReasonCode::None},
        {"the free phrase inside a field's value", "Domain Name: fz0001.org\r\nReseller: Domain not found.\r\n",
            "Domain not found.", "taken", ReasonCode::None},
        {"a phrase that starts its field", "Domain:      fz0001.org\r\nStatus:\t\tAVAILABLE\r\n", "Status: AVAILABLE",
            "free", ReasonCode::None},
        {"case differs", "domain NOT FOUND.\r\n", "Domain not found.", "free", ReasonCode::None},
        {"a GBK answer, a UTF-8 phrase", gbkNotRegistered + "\r\n", utf8NotRegistered, "free", ReasonCode::None},
        {"a UTF-8 answer, a GBK phrase", "fz0001.org " + utf8NotRegistered + "\r\n", "\xCE\xB4\xD7\xA2\xB2\xE1", "free",
            ReasonCode::None},
    };
    for (const Case &c : cases) {
        // No extension phrases are passed, so the verdict rests on the name, the free phrase and
        // the record fields.
        const Outcome outcome = ClassifyWhoisAnswer(c.answer, "fz0001.org", c.freePhrase, {});
        EXPECT_EQ(KindOf(outcome), c.kind) << c.what;
        // Checked next to the kind because "unreadable" covers both an answer about another name
        // and one that names no subject.
        EXPECT_EQ(outcome.reasonCode, c.reason) << c.what;
    }
}
