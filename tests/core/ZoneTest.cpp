/*
 * Checks zone files on their way from text to use in a search: the parser turns lines into
 * second-level labels, the import reads plain or gzip files and writes an index of them, and the
 * index answers whether a label is in it. Further tests damage files and headers, and expect a
 * refusal or a plain no, with the earlier index untouched. The last one runs the engine over a
 * small zone and counts the whois queries to see which names the index settled.
 */
#include "EngineHarness.h"
#include "FakeServers.h"
#include "StoredRows.h"
#include "settings/AtomicFile.h"
#include "zone/ZoneImport.h"
#include "zone/ZoneIndex.h"
#include "zone/ZoneParser.h"
#include "zone/ZoneSet.h"

#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <sys/time.h>
#include <zlib.h>

namespace {

// Writes text as a gzip file. gzclose flushes the last data and writes the trailer, so its result
// counts as much as gzwrite's. An ASSERT that fails here leaves this helper only, not the calling
// test.
void WriteGzip(const QString &path, const std::string &text)
{
    gzFile file = gzopen(QFile::encodeName(path).constData(), "wb");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(gzwrite(file, text.data(), static_cast<unsigned>(text.size())), static_cast<int>(text.size()));
    ASSERT_EQ(gzclose(file), Z_OK);
}

// Sets a file's date `days` before now.
void Age(const QString &path, int days)
{
    const time_t when = time(nullptr) - static_cast<time_t>(days) * 86400;
    const struct timeval times[2] = {{when, 0}, {when, 0}};
    ASSERT_EQ(utimes(QFile::encodeName(path).constData(), times), 0);
}

// Four labels come out of this text. example has three NS records, one in capitals; shop is
// relative to the origin and its second record omits the owner; xn--fiq228c has no class; last
// ends the file without a line end. Nothing else counts: com is the zone itself, www and sub lie
// below the second level, and signed and glue have no NS record.
const char kSmallZone[] = "; a zone as CZDS serves it\n"
                          "$ORIGIN com.\n"
                          "$TTL 86400\n"
                          "@ 900 IN SOA a.gtld-servers.net. nstld.verisign-grs.com. (\n"
                          "    1765900800 ; serial\n"
                          "    1800 900 604800 86400 )\n"
                          "com. 172800 IN NS a.gtld-servers.net.\n"
                          "example.com. 172800 IN NS a.iana-servers.net.\n"
                          "example.com. 172800 IN NS b.iana-servers.net.\n"
                          "EXAMPLE.COM. 172800 in ns c.iana-servers.net.\n"
                          "shop 86400 IN NS ns1.shop-host.net.\n"
                          "\tIN NS ns2.shop-host.net.\n"
                          "xn--fiq228c 3600 NS ns.example.net.\n"
                          "www.example.com. 3600 IN A 192.0.2.1\n"
                          "sub.shop.com. 3600 IN NS ns.sub.net.\n"
                          "signed.com. 86400 IN DS 12345 8 2 ABCDEF\n"
                          "glue.com. 86400 IN A 192.0.2.2\n"
                          "last.com. 86400 IN NS ns.last.net."; // no line end at the end

} // namespace

TEST(ZoneParser, EachFormOfLineGivesItsLabelOrNothing)
{
    // labels lists what the lines give in order, with repeats: shop comes twice for two records,
    // since the parser does not merge. mycom. ends in the letters com but not in that label, so it
    // is no name of the zone. In the RRSIG row the second line belongs to the open parenthesis,
    // and next shows that reading goes on after it closes.
    const struct {
        std::vector<std::string> lines;
        std::vector<std::string> labels;
    } cases[] = {
        {{"example.com. 172800 IN NS a.iana-servers.net."}, {"example"}},
        {{"Example.COM. 172800 in ns A.IANA-SERVERS.NET."}, {"example"}},
        {{"example.com.\t172800\tin\tns\ta.iana-servers.net."}, {"example"}},
        {{"example.com. IN 172800 NS a.example.net."}, {"example"}},                     // class before TTL
        {{"example.com. NS a.example.net."}, {"example"}},                               // neither
        {{"example.com. 1h30m IN NS a.example.net."}, {"example"}},                      // BIND's TTL units
        {{"example 172800 IN NS a.example.net."}, {"example"}},                          // relative to the origin
        {{"$ORIGIN example.com.", "www IN NS a.example.net."}, {}},                      // below the second level
        {{"$ORIGIN net.", "example IN NS a.example.net."}, {}},                          // another zone
        {{"shop.com. IN NS a.example.net.", " IN NS b.example.net."}, {"shop", "shop"}}, // owner omitted
        {{"com. 172800 IN NS a.gtld-servers.net."}, {}},                                 // the zone's own
        {{"@ 172800 IN NS a.gtld-servers.net."}, {}},
        {{"example.com. 3600 IN A 192.0.2.1"}, {}},
        {{"example.com. 3600 IN TXT \"NS; (\""}, {}}, // quotes hide ; and (
        {{"example.com. 3600 IN NS a.example.net. ; a comment"}, {"example"}},
        {{"; example.com. IN NS a.example.net."}, {}},
        {{"", "   "}, {}},
        {{"mycom. IN NS a.example.net."}, {}},
        {{"bad\\032name.com. IN NS a.example.net."}, {}}, // escaped text
        {{"$INCLUDE /etc/passwd", "example.com. NS a.example.net."}, {"example"}},
        {{"example.com. 86400 IN RRSIG NS 8 2 86400 (", "  20261224 20261217 1234 com. ABC )",
             "next.com. NS a.example.net."},
            {"next"}},
    };
    for (const auto &c : cases) {
        // A new parser for each row, because $ORIGIN, the last owner and an open parenthesis carry
        // over from line to line.
        TZoneParser parser("com");
        std::vector<std::string> labels;
        for (const std::string &line : c.lines)
            parser.Line(line, labels);
        parser.Finish(labels);
        EXPECT_EQ(labels, c.labels) << c.lines.front();
        EXPECT_EQ(parser.BrokenRecords(), 0) << c.lines.front();
    }
}

TEST(ZoneParser, ARecordLeftOpenIsSkippedAndCountedAndTheRestRead)
{
    const auto zoneOf = [](int names) {
        std::vector<std::string> lines;
        for (int i = 0; i < names; ++i)
            lines.push_back("name" + std::to_string(i) + ".com. IN NS ns.example.net.");
        return lines;
    };
    // A stray ( makes the lines after it look like parts of one long record. Only the record that
    // opened it may be lost: one of 300 leaves 299 names, and with brokenAt -1 all 200 lines are
    // broken and none is left.
    const struct {
        const char *what;
        std::vector<std::string> lines;
        int brokenAt; // the line given a stray "("
        int expectedNames;
    } cases[] = {
        {"a stray ( early", zoneOf(300), 5, 299},
        {"a stray ( near the end", zoneOf(300), 290, 299},
        {"a stray ( on the last line", zoneOf(10), 9, 9},
        {"a stray ( on every line", zoneOf(200), -1, 0},
    };
    for (const auto &c : cases) {
        std::vector<std::string> lines = c.lines;
        for (size_t i = 0; i < lines.size(); ++i) {
            if (c.brokenAt < 0 || static_cast<size_t>(c.brokenAt) == i)
                lines[i] = "broken" + std::to_string(i) + ".com. IN NS ( ns.example.net.";
        }
        TZoneParser parser("com");
        std::vector<std::string> labels;
        for (const std::string &line : lines)
            parser.Line(line, labels);
        // On the last line only Finish can settle the case: until the input ends, the closing
        // parenthesis might still come on the next line.
        parser.Finish(labels);
        EXPECT_EQ(static_cast<int>(labels.size()), c.expectedNames) << c.what;
        EXPECT_EQ(parser.BrokenRecords(), static_cast<int64_t>(lines.size()) - c.expectedNames) << c.what;
        for (size_t i = 0; i + 1 < labels.size(); ++i)
            EXPECT_NE(labels[i], labels[i + 1]) << c.what; // each read once, in order
    }

    // A record over a few lines in parentheses is no broken one.
    TZoneParser parser("com");
    std::vector<std::string> labels;
    for (const char *line : {"@ IN SOA a.example.net. b.example.net. (", "1 ; serial", "2", "3", "4", "5 )",
             "after.com. IN NS ns.example.net."})
        parser.Line(line, labels);
    EXPECT_EQ(labels, std::vector<std::string>{"after"});
    EXPECT_EQ(parser.Serial(), 1u);
    EXPECT_EQ(parser.BrokenRecords(), 0);
}

TEST(ZoneParser, ReadsTheSerialOfTheSoaOnOneLineOrOverSeveral)
{
    std::vector<std::string> labels;
    TZoneParser oneLine("com");
    oneLine.Line(
        "com. 900 IN SOA a.gtld-servers.net. nstld.verisign-grs.com. 1765900800 1800 900 604800 86400", labels);
    EXPECT_EQ(oneLine.Serial(), 1765900800u);
    TZoneParser parted("se");
    parted.Line("se. 3600 IN SOA catcher-in-the-rye.nic.se. registry-default.nic.se. (", labels);
    parted.Line("   2026121701 ; serial", labels);
    // The line with the serial has been read, but the record is still open. The serial is taken
    // only when the parenthesis closes, so 0 means not known yet.
    EXPECT_EQ(parted.Serial(), 0u);
    parted.Line("   1800 900 864000 7200 )", labels);
    EXPECT_EQ(parted.Serial(), 2026121701u);
}

TEST(ZoneImport, AGzipZoneBecomesAnIndexOfItsRegisteredNames)
{
    QTemporaryDir dir;
    const QString zone = dir.filePath(QStringLiteral("com.txt.gz"));
    WriteGzip(zone, kSmallZone);
    const QString folder = dir.filePath(QStringLiteral("zones"));
    const TZoneImportResult result = ImportZoneFile(zone, "com", folder);
    EXPECT_EQ(result.labels, 4);
    EXPECT_EQ(result.serial, 1765900800u);

    QString why;
    const std::unique_ptr<TZoneIndex> index = TZoneIndex::Open(result.indexPath, &why);
    ASSERT_TRUE(index) << why.toStdString();
    for (const char *name : {"example", "shop", "xn--fiq228c", "last"})
        EXPECT_TRUE(index->Contains(name)) << name;
    // Near misses around the stored labels: examples is one letter longer and exampl one shorter
    // than example, so a match must cover the whole label. EXAMPLE is not found although the zone
    // has it in capitals: the index holds lower case and Contains does not fold its argument.
    for (const char *name : {"www", "sub", "signed", "glue", "com", "examples", "exampl", "", "EXAMPLE"})
        EXPECT_FALSE(index->Contains(name)) << name;
    EXPECT_EQ(index->Ext(), "com");

    const std::vector<TZoneInfo> listed = ListZoneIndexes(folder);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].ext, "com");
    EXPECT_EQ(listed[0].labels, 4);
    EXPECT_TRUE(listed[0].problem.isEmpty());
}

TEST(ZoneImport, EveryOneOfManyNamesIsFoundAndNoOther)
{
    QTemporaryDir dir;
    std::string text = "$ORIGIN se.\n";
    for (int i = 0; i < 30000; ++i)
        text += "name" + std::to_string(i) + " 3600 IN NS ns1.host.se.\nname" + std::to_string(i)
            + " 3600 IN NS ns2.host.se.\n";
    const QString zone = dir.filePath(QStringLiteral("se.zone")); // plain text works as well
    WriteFileAtomically(zone, text);
    const TZoneImportResult result = ImportZoneFile(zone, "se", dir.filePath(QStringLiteral("zones")));
    EXPECT_EQ(result.labels, 30000);
    const std::unique_ptr<TZoneIndex> index = TZoneIndex::Open(result.indexPath);
    ASSERT_TRUE(index);
    // 8 bits give 256 buckets, which would hold about 117 of the 30000 labels each; the directory
    // must grow with the zone.
    EXPECT_GT(index->Header().bucketBits, 8u);
    int found = 0;
    int strays = 0;
    for (int i = 0; i < 30000; ++i) {
        found += index->Contains("name" + std::to_string(i));
        strays += index->Contains("name" + std::to_string(i + 30000)) + index->Contains("nam" + std::to_string(i));
    }
    EXPECT_EQ(found, 30000);
    EXPECT_EQ(strays, 0);

    // Many at once: the same answers, in the same order.
    std::vector<std::string> mixed;
    // i * 37 reaches 36963 at most, so the remainder never changes it. It stays below 30000 up to
    // i = 810 (29970), and 811 gives 30007: 811 present names, 189 absent ones.
    for (int i = 0; i < 1000; ++i)
        mixed.push_back("name" + std::to_string(i * 37 % 60000));
    const std::vector<std::string_view> views(mixed.begin(), mixed.end());
    // ContainsEach writes through a bool pointer, which a vector of bool cannot give since it
    // packs its bits. The views point into mixed, which must stay unchanged while they are in use.
    std::unique_ptr<bool[]> each(new bool[views.size()]);
    index->ContainsEach(views.data(), views.size(), each.get());
    for (size_t i = 0; i < mixed.size(); ++i)
        EXPECT_EQ(each[i], index->Contains(mixed[i])) << mixed[i];
    EXPECT_EQ(std::count(each.get(), each.get() + views.size(), true), 811); // i * 37 below 30000
}

TEST(ZoneImport, ABrokenCutForeignOrCancelledZoneLeavesThePreviousIndex)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("zones"));
    const QString good = dir.filePath(QStringLiteral("good.gz"));
    WriteGzip(good, kSmallZone);
    const QString indexPath = ImportZoneFile(good, "com", folder).indexPath;
    std::string before;
    ASSERT_TRUE(ReadWholeFile(indexPath, before));

    std::string compressed;
    ASSERT_TRUE(ReadWholeFile(good, compressed));
    std::string bigger;
    for (int i = 0; i < 2000; ++i)
        bigger += "name" + std::to_string(i) + ".com. IN NS ns.example.net.\n";
    const QString big = dir.filePath(QStringLiteral("big.gz"));
    WriteGzip(big, bigger);
    std::string bigBytes;
    ASSERT_TRUE(ReadWholeFile(big, bigBytes));
    std::string flipped = bigBytes;
    flipped[flipped.size() / 2] = static_cast<char>(flipped[flipped.size() / 2] ^ 0x55);

    // cut-trailer.gz lacks the last 4 bytes, the length that closes a gzip stream: its text still
    // unpacks in full, so reading names without checking the end would let it pass. binary.bin is
    // 3 MiB without a line end, so no line of it ever completes.
    const struct {
        const char *name;
        std::string bytes;
    } broken[] = {
        {"cut.gz", bigBytes.substr(0, bigBytes.size() / 2)},
        {"cut-trailer.gz", compressed.substr(0, compressed.size() - 4)}, {"flipped.gz", flipped},
        {"net.txt", "example.net. IN NS ns.example.net.\n"}, // no name under com
        {"binary.bin", std::string(3 << 20, 'x')},           // one endless line
    };
    for (const auto &b : broken) {
        const QString path = dir.filePath(QString::fromLatin1(b.name));
        WriteFileAtomically(path, b.bytes);
        EXPECT_THROW(ImportZoneFile(path, "com", folder), std::runtime_error) << b.name;
    }
    EXPECT_THROW(ImportZoneFile(big, "com", folder, [](int64_t, int64_t) { return false; }), TWorkCancelled);
    EXPECT_THROW(ImportZoneFile(dir.filePath(QStringLiteral("missing.gz")), "com", folder), std::runtime_error);
    // The extension goes into the index's file name, com.zoneidx for com, so ../com would lead out
    // of the folder.
    EXPECT_THROW(ImportZoneFile(good, "../com", folder), std::runtime_error);

    std::string after;
    ASSERT_TRUE(ReadWholeFile(indexPath, after));
    EXPECT_EQ(after, before);
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
        QStringList{QStringLiteral("com.zoneidx")}); // no leftovers
}

TEST(ZoneIndex, AFileThatIsNoIndexOrIsCutIsRefused)
{
    QTemporaryDir dir;
    const QString zone = dir.filePath(QStringLiteral("z.gz"));
    WriteGzip(zone, kSmallZone);
    const QString path = ImportZoneFile(zone, "com", dir.filePath(QStringLiteral("zones"))).indexPath;
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(path, bytes));
    // One bucket, consistent in size, but not a directory a label's hash can choose from.
    TZoneIndexHeader header{};
    std::memcpy(&header, bytes.data(), sizeof header);
    // 2^0 = 1 bucket needs 1 + 1 = 2 offsets of 8 bytes, the 16 zero bytes added below; with no
    // label bytes the file has the size its header claims.
    header.bucketBits = 0;
    header.labelBytes = 0;
    const std::string noBuckets
        = std::string(reinterpret_cast<const char *>(&header), sizeof header) + std::string(16, '\0');
    for (const std::string &damaged :
        {bytes.substr(0, bytes.size() - 1), std::string("DSZONE1\n"), std::string(200, '\0'), noBuckets}) {
        const QString copy = dir.filePath(QStringLiteral("copy.zoneidx"));
        WriteFileAtomically(copy, damaged);
        QString why;
        EXPECT_FALSE(TZoneIndex::Open(copy, &why));
        EXPECT_FALSE(why.isEmpty());
    }
}

TEST(ZoneIndex, AHeaderIsCheckedAgainstTheFileAndItsOwnCountsBeforeUse)
{
    QTemporaryDir dir;
    const QString zone = dir.filePath(QStringLiteral("z.gz"));
    WriteGzip(zone, kSmallZone);
    const QString path = ImportZoneFile(zone, "com", dir.filePath(QStringLiteral("zones"))).indexPath;
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(path, bytes));
    TZoneIndexHeader good{};
    std::memcpy(&good, bytes.data(), sizeof good);

    // Each header is written over a file of exactly the size it claims (a
    // sparse one: a few KB on disk), so only its own counts can give it away.
    const struct {
        const char *what;
        uint32_t bucketBits;
        uint64_t labelCount;
        uint64_t labelBytes;
    } cases[] = {
        {"2^32 buckets and no label", 32, 0, 0},
        {"2^20 buckets and no label", 20, 0, 0},
        {"2^20 buckets for four labels", 20, 4, 40},
        {"more labels than their bytes hold", 8, 1000, 1000},
        {"longer labels than a length byte allows", 8, 1, 300},
    };
    // The first three cases have more buckets than their labels call for. 1000 labels in 1000
    // bytes leave no room for a length byte and a letter each, and one label takes at most 1 + 255
    // = 256 bytes, so 300 cannot be right.
    for (const auto &c : cases) {
        TZoneIndexHeader header = good;
        header.bucketBits = c.bucketBits;
        header.labelCount = c.labelCount;
        header.labelBytes = c.labelBytes;
        const QString copy = dir.filePath(QStringLiteral("forged.zoneidx"));
        QFile::remove(copy);
        QFile file(copy);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char *>(&header), sizeof header);
        // Header, one offset for each bucket and one for the end, then the labels. With 8 bits and
        // 1000 label bytes that is 257 * 8 + 1000 = 3056 bytes after the header; with 32 bits it
        // is over 34 GB, which resize leaves as a hole.
        ASSERT_TRUE(file.resize(static_cast<qint64>(
            sizeof header + ((uint64_t{1} << c.bucketBits) + 1) * sizeof(uint64_t) + c.labelBytes)));
        file.close();
        QString why;
        EXPECT_FALSE(TZoneIndex::Open(copy, &why)) << c.what;
        EXPECT_FALSE(why.isEmpty()) << c.what;
        const std::vector<TZoneInfo> listed = ListZoneIndexes(dir.filePath(QStringLiteral("zones")));
        ASSERT_FALSE(listed.empty());
    }

    // A bucket's start past the labels: found out when that bucket is read.
    std::string badOffsets = bytes;
    // Offset i lies 8 * i bytes after the header. The loop changes offsets 1 to 255 and leaves 0
    // and 256 alone, so the directory's two ends still look right. Byte 7 is the highest of a
    // little-endian number, so 0x7f there puts the start far past any file's end. Each bucket now
    // has at least one bad bound.
    for (size_t at = sizeof(TZoneIndexHeader) + 8; at < sizeof(TZoneIndexHeader) + 256 * 8; at += 8)
        badOffsets[at + 7] = '\x7f';
    const QString damaged = dir.filePath(QStringLiteral("damaged.zoneidx"));
    WriteFileAtomically(damaged, badOffsets);
    // Open may refuse the file or accept it; if it accepts, each lookup must find the bad bound
    // and say false, not follow it.
    if (const std::unique_ptr<TZoneIndex> index = TZoneIndex::Open(damaged)) {
        for (const char *name : {"example", "shop", "xn--fiq228c", "last", "other"})
            EXPECT_FALSE(index->Contains(name)) << name;
    }
}

TEST(ZoneSet, AZoneIsFreshOnlyFromItsDateUntilItsMaximumAge)
{
    // A fixed now makes the edge exact: 7 days old to the second is fresh, one second more is not.
    // A date in the future is not fresh however near. The last date's seconds overflow 64 bits
    // once counted in milliseconds, and must not come out as a small age.
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1800000000, Qt::UTC);
    const struct {
        QDateTime date;
        bool fresh;
    } cases[] = {
        {now, true},
        {now.addDays(-7), true},
        {now.addDays(-7).addSecs(-1), false},
        {now.addSecs(60), false}, // dated in the future
        {now.addYears(100), false},
        {QDateTime(), false}, // no date at all
        {QDateTime::fromSecsSinceEpoch(std::numeric_limits<int64_t>::max(), Qt::UTC), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ZoneIsFresh(c.date, 7, now), c.fresh) << c.date.toString(Qt::ISODate).toStdString();
}

TEST(ZoneImport, ABrokenRecordIsSkippedAndCountedAndTheNamesAfterItKept)
{
    QTemporaryDir dir;
    // The broken record comes first, so the 500 names after it would all be lost if the open
    // parenthesis swallowed them.
    std::string text = "$ORIGIN se.\nbroken IN NS ( ns1.host.se.\n";
    for (int i = 0; i < 500; ++i)
        text += "name" + std::to_string(i) + " IN NS ns1.host.se.\n";
    const QString zone = dir.filePath(QStringLiteral("se.zone"));
    WriteFileAtomically(zone, text);
    const TZoneImportResult result = ImportZoneFile(zone, "se", dir.filePath(QStringLiteral("zones")));
    EXPECT_EQ(result.labels, 500);
    EXPECT_EQ(result.brokenRecords, 1);
    const std::unique_ptr<TZoneIndex> index = TZoneIndex::Open(result.indexPath);
    ASSERT_TRUE(index);
    EXPECT_TRUE(index->Contains("name0"));
    EXPECT_TRUE(index->Contains("name499"));
    EXPECT_FALSE(index->Contains("broken"));
}

TEST(ZoneScan, NamesInAFreshZoneAreTakenWithoutAQueryAndTheRestAreAsked)
{
    FakeWhoisServer whois([](const std::string &query) {
        return query.starts_with("held.") ? RegisteredAnswer(query) : std::string("no matching record");
    });
    EngineHarness engine(WhoisSection("cn", whois.Address(), "no matching record")
            + WhoisSection("org", whois.Address(), "no matching record"),
        Settings(3, false, "127.0.0.1:1"));
    const QString zoneFolder = ZoneFolderOf(engine.dir.path());
    const QString zone = engine.dir.filePath(QStringLiteral("cn.zone"));
    WriteFileAtomically(zone, "$ORIGIN cn.\nalpha IN NS ns.example.cn.\nbeta IN NS ns.example.cn.\n");
    ImportZoneFile(zone, "cn", zoneFolder);
    engine.dm->SetWordList({"alpha", "beta", "gamma", "held"});
    engine.dm->SetExtensions({"cn", "org"});

    RunConfig config = engine.Config(RunMode::WordList);
    EXPECT_EQ(config.zoneFolder, zoneFolder);
    engine.control->StartSearch(config);
    ASSERT_TRUE(engine.WaitForEnd());
    std::vector<std::string> queries = whois.Queries();
    // Four words in two extensions make 8 names. The zone settles alpha.cn and beta.cn, which
    // leaves 6 queries. They are sorted because the order in which they reach the server is not
    // part of the test.
    std::sort(queries.begin(), queries.end());
    // The index is cn's only: org is asked for every name.
    EXPECT_EQ(
        queries, (std::vector<std::string>{"alpha.org", "beta.org", "gamma.cn", "gamma.org", "held.cn", "held.org"}));
    int zoned = 0;
    for (const TDecidedName &item : StoredRows(engine.dm->Results(), Verdict::Taken)) {
        if (item.method == DecidedBy::Zone) {
            ++zoned;
            EXPECT_EQ(item.reason, "区域文件");
            EXPECT_EQ(item.server.rfind("cn.zoneidx", 0), 0u);
            EXPECT_TRUE(item.domainName == "alpha.cn" || item.domainName == "beta.cn") << item.domainName;
        }
    }
    EXPECT_EQ(zoned, 2);
    EXPECT_EQ(engine.dm->Results().FreeCount(), 4); // a zone never says free: gamma asked, held found taken

    // A stale index, or the option off, decides nothing.
    for (const bool stale : {true, false}) {
        const size_t before = whois.Queries().size();
        RunConfig again = engine.Config(RunMode::WordList);
        // The index takes its date from the zone file, so the file is aged first and imported
        // again. The second pass dates it to now once more: the index is fresh then, and only the
        // switched-off option can explain the extra queries.
        if (stale) {
            Age(zone, 8);
            ImportZoneFile(zone, "cn", zoneFolder);
        } else {
            again.zonePrefilter = false;
            Age(zone, 0);
            ImportZoneFile(zone, "cn", zoneFolder);
        }
        // Removes the mark of the previous run's end, or the wait below could return before this
        // run is done.
        engine.ended->clear();
        engine.control->StartSearch(again);
        ASSERT_TRUE(engine.WaitForEnd());
        EXPECT_EQ(whois.Queries().size() - before, 8u) << (stale ? "stale" : "off");
    }
}
