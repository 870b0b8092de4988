// Files the program reads from disk may be links, FIFOs or huge: each gets a
// clear outcome at once, never a hang in open() or a read without end.
#include "engine/RunState.h"
#include "records/RecordFormat.h"
#include "records/ResultLog.h"
#include "util/ReadableFile.h"
#include "zone/ZoneSet.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Returns void because gtest's fatal assertions need it. A failed one leaves this helper only, not
// the test that called it.
void WriteText(const QString &path, const std::string &text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.data(), static_cast<qint64>(text.size()));
}

// Nobody opens the FIFO for writing, so a plain blocking open for reading would wait for ever.
// That is the hang the tests below would show.
void MakeFifo(const QString &path)
{
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
}

} // namespace

TEST(FileSafety, OnlyARegularFileWithinItsSizeOpens)
{
    QTemporaryDir dir;
    const QString regular = dir.filePath(QStringLiteral("plain.txt"));
    const QString link = dir.filePath(QStringLiteral("link.txt"));
    const QString fifo = dir.filePath(QStringLiteral("fifo"));
    WriteText(regular, "0123456789");
    ASSERT_TRUE(QFile::link(regular, link));
    MakeFifo(fifo);
    struct Case {
        const char *what;
        QString path;
        int64_t mostBytes;
        TLinkRule links;
        int error; // 0: opens
    };
    // The plain file holds 10 bytes, so a limit of 10 must pass and 9 must fail: the limit is
    // inclusive. The folder gets a limit of 1 MiB so that its own size cannot be the cause of the
    // refusal.
    const std::vector<Case> cases = {
        {"a regular file", regular, 10, TLinkRule::Refuse, 0},
        {"a link the caller follows", link, 10, TLinkRule::Follow, 0},
        {"a link the caller refuses", link, 10, TLinkRule::Refuse, ELOOP},
        {"a FIFO without a writer", fifo, 10, TLinkRule::Follow, kNotRegularFile},
        {"a folder", dir.path(), 1 << 20, TLinkRule::Follow, kNotRegularFile},
        {"a file past the size", regular, 9, TLinkRule::Follow, EFBIG},
        {"no file", dir.filePath(QStringLiteral("none")), 10, TLinkRule::Follow, ENOENT},
    };
    for (const Case &c : cases) {
        int64_t size = -1;
        // Cleared so that an error left by an earlier row cannot pass for this one's. The size
        // starts at -1 for a like reason: only a value really stored can equal 10.
        errno = 0;
        const int fd = OpenRegularFile(c.path, c.mostBytes, c.links, &size);
        EXPECT_EQ(fd >= 0 ? 0 : errno, c.error) << c.what;
        if (fd < 0)
            continue;
        EXPECT_EQ(size, 10) << c.what;
        // Opening a FIFO without waiting takes O_NONBLOCK; the descriptor handed back must not
        // carry it.
        EXPECT_EQ(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0) << c.what; // reads wait for their bytes again
        ::close(fd);
    }
}

TEST(FileSafety, AFifoOrLinkInPlaceOfAZoneIndexOrRecordLogIsPassedOver)
{
    QTemporaryDir dir;
    const QString zones = dir.filePath(QStringLiteral("zones"));
    ASSERT_TRUE(QDir().mkpath(zones));
    MakeFifo(ZoneIndexPath(zones, "com"));
    // Listing and opening the zones of a run return at once.
    for (const TZoneInfo &listed : ListZoneIndexes(zones))
        EXPECT_FALSE(listed.problem.isEmpty());
    EXPECT_TRUE(TZoneSet(zones, {"com"}, 7).Empty());

    // A complete record, with labelLength 7 for the seven letters of "example".
    TDecidedName filed{.domainName = "example.com", .ext = "com", .labelLength = 7, .verdict = Verdict::Taken};
    const QString log = dir.filePath(QStringLiteral("records.jsonl"));
    WriteText(log, RecordFormat::JsonObject(filed) + "\n");
    // Reading the plain log first proves that the line itself is valid. The empty results for the
    // link to it and for the FIFO then come from the kind of file and not from its text.
    ASSERT_EQ(TResultLog::Read(log).size(), 1u);
    const QString linked = dir.filePath(QStringLiteral("linked.jsonl"));
    ASSERT_TRUE(QFile::link(log, linked));
    EXPECT_TRUE(TResultLog::Read(linked).empty());
    const QString fifo = dir.filePath(QStringLiteral("fifo.jsonl"));
    MakeFifo(fifo);
    EXPECT_TRUE(TResultLog::Read(fifo).empty());
}

TEST(FileSafety, TheRunStateSeedsOfTheFuzzTargetAreStatesThisVersionReads)
{
    // A seed the version check refuses would leave the target fuzzing
    // nothing past that check.
    const QDir seeds(QStringLiteral(FUZZ_CORPUS_DIR "/run_state"));
    const QStringList files = seeds.entryList(QDir::Files);
    // A wrong or empty folder must fail here, otherwise the loop would pass without having read a
    // seed.
    ASSERT_FALSE(files.isEmpty());
    for (const QString &file : files) {
        QFile seed(seeds.filePath(file));
        ASSERT_TRUE(seed.open(QIODevice::ReadOnly));
        const QByteArray bytes = seed.readAll();
        QString why;
        // The view points into bytes, which lives through the call; its explicit length keeps any
        // NUL inside a seed.
        EXPECT_TRUE(ParseRunState(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())), why))
            << file.toStdString() << ": " << why.toStdString();
    }
}
