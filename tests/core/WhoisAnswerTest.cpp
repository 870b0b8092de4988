#include "checkers/WhoisAnswer.h"
#include "FakeServers.h"
#include "resources/DefaultWhoisTable.h"
#include "settings/IniFile.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

// "registered-google.com.txt" -> "google.com", "registered-google.ie--2021.txt"
// -> "google.ie"; a throttled capture names its domain last, if at all.
std::string DomainOf(QString file, const QString &ext)
{
    file.remove(QStringLiteral(".mime"));
    file.chop(4); // ".txt"
    if (const qsizetype dated = file.indexOf(QStringLiteral("--")); dated >= 0)
        file.truncate(dated);
    const QString domain = file.startsWith(QStringLiteral("throttled-")) ? file.section(QLatin1Char('-'), -1)
                                                                         : file.section(QLatin1Char('-'), 1);
    return domain.endsWith(QLatin1Char('.') + ext) ? domain.toStdString() : "example." + ext.toStdString();
}

// The captures whose class is certain today: every registered and throttled
// answer, and the newest free answer of each extension (older free texts
// changed since; tv changed operator after its newest capture).
QStringList CapturesOf(const QDir &folder, const QString &ext)
{
    QStringList files = folder.entryList({QStringLiteral("registered-*.txt"), QStringLiteral("throttled-*.txt")});
    const QStringList newer = folder.entryList({QStringLiteral("free-likexian-*.txt")});
    const QStringList any = folder.entryList({QStringLiteral("free-*.txt")});
    if (ext != QLatin1String("tv") && !any.isEmpty())
        files.append(newer.isEmpty() ? any.first() : newer.first());
    return files;
}

} // namespace

TEST(WhoisAnswer, EveryRealCaptureKeepsItsClass)
{
    const TIniFile table = TIniFile::Parse(deWhois());
    int checked = 0;
    for (const char *folder : {"whois", "whois-throttled"}) {
        const QDir root(QStringLiteral(FIXTURES_DIR "/") + QString::fromLatin1(folder));
        for (const QString &ext : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            const std::string freePhrase = table.ReadString(ext.toStdString(), "token_0", "");
            for (const QString &file : CapturesOf(QDir(root.filePath(ext)), ext)) {
                const std::string answer
                    = ReadFixtureFile(std::string(folder) + "/" + ext.toStdString() + "/" + file.toStdString());
                const Outcome outcome = ClassifyWhoisAnswer(
                    answer, DomainOf(file, ext), freePhrase, DefaultThrottlePhrases(ext.toStdString()));
                const Verdict expected = file.startsWith(QStringLiteral("throttled")) ? Verdict::Unknown
                    : file.startsWith(QStringLiteral("free"))                         ? Verdict::Free
                                                                                      : Verdict::Taken;
                EXPECT_EQ(outcome.verdict, expected)
                    << folder << "/" << ext.toStdString() << "/" << file.toStdString() << " " << outcome.reason;
                if (expected == Verdict::Unknown) {
                    EXPECT_EQ(outcome.reason, kThrottledReason) << file.toStdString();
                }
                ++checked;
            }
        }
    }
    EXPECT_GT(checked, 100);
}

TEST(WhoisAnswer, TheOutcomeTable)
{
    const std::vector<std::string> phrases = {"limit exceeded", "query quota"};
    struct Case {
        std::string answer;
        Verdict verdict;
        std::string reason;
        std::optional<std::chrono::seconds> retryAfter;
    };
    const Case cases[] = {
        {"Domain Name: EXAMPLE.ORG\r\nRegistrar: x\r\n", Verdict::Taken, "", std::nullopt},
        {"NOT FOUND\r\n", Verdict::Free, "", std::nullopt},
        {"Domain Name: EXAMPLE.ORG\r\n", Verdict::Unknown, kCutAnswerReason, std::nullopt}, // closed after a line
        {"WHOIS LIMIT EXCEEDED - SEE WWW.PIR.ORG/WHOIS FOR DETAILS\r\n", Verdict::Unknown, kThrottledReason,
            std::nullopt},
        {"Limit Exceeded\r\nNOT FOUND\r\n", Verdict::Unknown, kThrottledReason, std::nullopt}, // throttle first
        {"the WHOIS query quota for 1.2.3.4 has been exceeded\nand will be replenished in 0.61 seconds\n",
            Verdict::Unknown, kThrottledReason, std::chrono::seconds(1)},
        {"The WHOIS query quota ... will be replenished in 50 seconds.", Verdict::Unknown, kThrottledReason,
            std::chrono::seconds(50)},
        {"", Verdict::Unknown, "空的应答", std::nullopt},
        {" \r\n\t\r\n", Verdict::Unknown, "空的应答", std::nullopt},
        {"Some text that names nothing\r\n", Verdict::Unknown, kUnreadableReason, std::nullopt},
        {"not found\r\n", Verdict::Unknown, kUnreadableReason, std::nullopt}, // the free phrase is matched as written
        {"\x01\xff garbage", Verdict::Unknown, kUnreadableReason, std::nullopt},
    };
    for (const Case &c : cases) {
        const Outcome outcome = ClassifyWhoisAnswer(c.answer, "example.org", "NOT FOUND", phrases);
        EXPECT_EQ(outcome.verdict, c.verdict) << c.answer;
        EXPECT_EQ(outcome.reason, c.reason) << c.answer;
        EXPECT_EQ(outcome.retryAfter, c.retryAfter) << c.answer;
    }
}
