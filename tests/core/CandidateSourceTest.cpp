/*
 * Tests how a run's settings become the labels to ask for, in random, sequential, dictionary and
 * word list mode. A test builds a RunConfig with Rules(), hands it to a Source, and pulls labels
 * with Next() until it returns false. Entries that cannot become a label are passed over and
 * counted in Skipped(). The later tests check the reading of dictionary files, whole or as a
 * stream, and the splitting of one run into shards.
 */
#include "engine/CandidateSource.h"
#include "engine/DictionaryFile.h"
#include "engine/DictionaryStream.h"
#include "settings/AtomicFile.h"
#include "util/SharedRandom.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <set>
#include <sys/stat.h>

namespace {

// The limit is checked before Next(), so no label beyond it is consumed and the position stays
// right behind the last one returned. The default only stops a source that would never end.
std::vector<std::string> DrainNames(TCandidateSource &source, size_t limit = 1000000)
{
    std::vector<std::string> names;
    std::string name;
    while (names.size() < limit && source.Next(name))
        names.push_back(name);
    return names;
}

RunConfig Rules(RunMode mode, CharKind kind, int length, std::string prefix = {})
{
    RunConfig config;
    config.mode = mode;
    config.charKind = kind;
    config.nameLength = length;
    config.prefix = std::move(prefix);
    return config;
}

// A source set up for a run over `config`.
struct Source : TCandidateSource {
    // Calls Reset() at once, so a test cannot draw from a source without a configuration.
    explicit Source(const RunConfig &config, std::vector<std::string> dictionary = {})
    {
        Reset(config, std::move(dictionary));
    }
};

} // namespace

TEST(RandomMode, DigitsOfLengthOneGiveTenLabelsThenRunOut)
{
    // A fixed seed makes the draws the same in each run of the test.
    SharedRandom::Seed(3);
    Source source(Rules(RunMode::Random, CharKind::Digits, 1));
    const std::vector<std::string> names = DrainNames(source);
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), 10u);
    // Together with the set above this shows that all ten digits came out and none came twice.
    EXPECT_EQ(names.size(), 10u);
    std::string name;
    EXPECT_FALSE(source.Next(name));
    // Every call, failed ones included, remembers its last draw.
    EXPECT_EQ(source.DrawnLabels().size(), 12u);
    // Random mode has no total, because it draws until it finds nothing new.
    EXPECT_FALSE(source.Total().has_value());
}

TEST(RandomMode, RepeatCheckIgnoresCaseWhileLabelsKeepIt)
{
    // The custom alphabet has one character, so "MyQ" is the only label possible. That makes the
    // repeat check easy to provoke.
    RunConfig config = Rules(RunMode::Random, CharKind::Custom, 1, "  My");
    config.customChars = "Q";
    config.suffix = "\t";
    Source source(config);
    std::string name;
    ASSERT_TRUE(source.Next(name));
    EXPECT_EQ(name, "MyQ"); // trimmed, case kept

    source.ForgetDrawnLabels();
    // Remembered in lower case, yet it blocks "MyQ", since domain names do not differ by case.
    source.RememberDrawnLabel("myq");
    EXPECT_FALSE(source.Next(name));
    // Even on failure the last draw is left in the name, so the return value has to be checked and
    // not the text.
    EXPECT_EQ(name, "MyQ");
}

TEST(RandomMode, RepeatWritesTheBodyRepeatPlusOneTimesAndEmptyLabelIsSkipped)
{
    RunConfig config = Rules(RunMode::Random, CharKind::Letters, 2, "x");
    config.repeatCount = 2;
    Source source(config);
    std::string name;
    ASSERT_TRUE(source.Next(name));
    // One character of prefix plus three copies of a two-letter body: 1 + 3 * 2 = 7.
    ASSERT_EQ(name.size(), 7u);
    EXPECT_EQ(name.substr(1, 2), name.substr(3, 2));
    EXPECT_EQ(name.substr(1, 2), name.substr(5, 2));

    Source empty(Rules(RunMode::Random, CharKind::Letters, 0));
    EXPECT_TRUE(DrainNames(empty).empty()); // an empty label is never queried
    EXPECT_EQ(empty.Skipped(), 1);

    RunConfig blanks = Rules(RunMode::Random, CharKind::Custom, 8); // every draw holds a blank
    blanks.customChars = " &";
    Source unusable(blanks);
    EXPECT_TRUE(DrainNames(unusable).empty()); // the run ends after 100 of them
    EXPECT_EQ(unusable.Skipped(), 100);
}

// The number of names is the alphabet size to the power of the length: 26 * 26 = 676 for two
// letters. Letters and digits count from 0 to z, and a custom list keeps the order in which it was
// written, so "xy0" puts 0 last.
TEST(SequentialMode, CountsThroughEveryAlphabet)
{
    struct Case {
        CharKind kind;
        std::string custom;
        int length;
        size_t count;
        std::vector<std::string> first;
        std::string last;
    };
    const Case cases[] = {
        {CharKind::Letters, "", 2, 676, {"aa", "ab"}, "zz"}, {CharKind::Digits, "", 2, 100, {"00", "01"}, "99"},
        {CharKind::LettersAndDigits, "", 1, 36, {"0", "1"}, "z"},
        {CharKind::Custom, "xy0", 2, 9, {"xx", "xy", "x0", "yx", "yy", "y0", "0x", "0y", "00"}, "00"},
        {CharKind::Custom, "abc", 2, 9, {"aa", "ab", "ac", "ba"}, "cc"},
        {CharKind::Custom, "x", 3, 1, {"xxx"}, "xxx"}, // a one-character list gives one name
        {CharKind::Letters, "", 0, 0, {}, ""},         // length 0 yields nothing
    };
    for (const Case &c : cases) {
        RunConfig config = Rules(RunMode::Sequential, c.kind, c.length);
        config.customChars = c.custom;
        Source source(config);
        EXPECT_EQ(source.Total(), static_cast<int64_t>(c.count)) << c.custom;
        const std::vector<std::string> names = DrainNames(source);
        ASSERT_EQ(names.size(), c.count) << int(c.kind) << " " << c.custom;
        // With no names there is no first or last to compare, and back() on an empty vector is
        // undefined.
        if (c.count == 0)
            continue;
        EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + c.first.size()), c.first);
        EXPECT_EQ(names.back(), c.last);
    }
}

TEST(SequentialMode, PrefixIsLoweredAndTheRunEndsAfterTheLastName)
{
    Source source(Rules(RunMode::Sequential, CharKind::Letters, 3, "My"));
    const std::vector<std::string> names = DrainNames(source);
    ASSERT_EQ(names.size(), 17576u);
    EXPECT_EQ(names.front(), "myaaa");
    EXPECT_EQ(names.back(), "myzzz");
    // A call after the end must not move the position, or a position saved then would lie beyond
    // the run.
    const int64_t position = source.Position();
    std::string name;
    EXPECT_FALSE(source.Next(name));
    EXPECT_EQ(source.Position(), position);
}

TEST(SequentialMode, GoesOnFromWhereverThePositionIsSet)
{
    Source source(Rules(RunMode::Sequential, CharKind::Letters, 3, "a"));
    std::string name;
    ASSERT_TRUE(source.Next(name));
    EXPECT_EQ(name, "aaaa");
    // Position 27 is 1 * 26 + 1, so the body is "abb" and the label with its prefix "aabb".
    source.SetPosition(27);
    EXPECT_EQ(DrainNames(source, 2), (std::vector<std::string>{"aabb", "aabc"}));
    // There are 17576 names, counted from 0, so this position leaves just the last two.
    source.SetPosition(26 * 26 * 26 - 2);
    EXPECT_EQ(DrainNames(source), (std::vector<std::string>{"azzy", "azzz"}));

    // A new run counts in its own alphabet, even from the position after the last one given.
    source.Reset(Rules(RunMode::Sequential, CharKind::Digits, 2));
    ASSERT_TRUE(source.Next(name));
    source.Reset(Rules(RunMode::Sequential, CharKind::Letters, 2));
    // The digits run had also reached position 1 after giving "00". Setting the same number again
    // must not let the source continue from the old digits.
    source.SetPosition(1);
    EXPECT_EQ(DrainNames(source, 2), (std::vector<std::string>{"ab", "ac"}));
}

// Here the count is the number of copies, with 0 treated as 1. Random mode differs: there a count
// of 2 writes the body three times.
TEST(SequentialMode, RepeatCountOfTwoGivesTwoCopiesAndZeroOrOneGiveOne)
{
    const std::pair<int, const char *> cases[] = {{0, "abz"}, {1, "abz"}, {2, "ababz"}, {3, "abababz"}};
    for (const auto &[repeat, expected] : cases) {
        RunConfig config = Rules(RunMode::Sequential, CharKind::Letters, 2);
        config.suffix = "Z";
        config.repeatCount = repeat;
        Source source(config);
        // Position 1 is "ab", whose two different letters make the copies easy to tell apart.
        source.SetPosition(1);
        std::string name;
        ASSERT_TRUE(source.Next(name));
        EXPECT_EQ(name, expected);
    }
}

// Ten digits allow far more names than the 32-bit limit of the counter. The source must stop at
// 2147483647 and not wrap round to a negative position.
TEST(SequentialMode, CounterEndsCleanlyAtItsLimit)
{
    Source source(Rules(RunMode::Sequential, CharKind::Digits, 10));
    source.SetPosition(INT32_MAX - 1);
    std::string name;
    ASSERT_TRUE(source.Next(name));
    EXPECT_EQ(name, "2147483646");
    EXPECT_FALSE(source.Next(name));
    EXPECT_EQ(source.Position(), INT32_MAX);
}

TEST(ListModes, DictionaryLinesBecomeLoweredLabels)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("words.txt"));
    // Binary mode keeps the line ends as written. The text has a CRLF, an empty line and a last
    // line without a line break.
    std::ofstream(path.toStdString(), std::ios::binary) << "Apple\r\n\r\nb c";

    const std::vector<std::string> dictionary = ReadDictionaryFile(path);
    ASSERT_EQ(dictionary, (std::vector<std::string>{"Apple", "", "b c"}));
    RunConfig config = Rules(RunMode::Dictionary, CharKind::Letters, 5, "Pre");
    config.suffix = "X";
    Source source(config, dictionary);
    // The total counts entries, not usable labels: three entries give two labels and one skip. The
    // empty entry still becomes "prex" through prefix and suffix.
    EXPECT_EQ(source.Total(), 3);
    EXPECT_EQ(DrainNames(source), (std::vector<std::string>{"preapplex", "prex"}));
    EXPECT_EQ(source.Skipped(), 1); // "preb cx" holds a blank
}

TEST(ListModes, DictionaryReadingRule)
{
    using Lines = std::vector<std::string>;
    // The literal is split because "abc" are hex digits, which the compiler would otherwise read
    // as part of the \xBF escape.
    EXPECT_EQ(ParseDictionaryText("\xEF\xBB\xBF"
                                  "abc\n"),
        Lines{"abc"}); // UTF-8 mark dropped
    // A lone CR ends a line just as LF does, CRLF counts as one end, and the last line break adds
    // no empty entry. Blanks stay, to be dealt with by the source.
    EXPECT_EQ(ParseDictionaryText(" x \r y\n\r\nz\n"), (Lines{" x ", " y", "", "z"}));
    EXPECT_EQ(ParseDictionaryText("dup\ndup"), (Lines{"dup", "dup"}));
    EXPECT_THROW(ReadDictionaryFile(QStringLiteral("/nonexistent/dictionary.txt")), std::runtime_error);
}

TEST(ListModes, DictionariesThatAreNoFilesOrTooBigAreRefusedAtOnce)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("pipe"));
    // Opening a pipe for reading normally blocks until someone writes to it, so the kind of file
    // has to be checked without such an open.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString huge = dir.filePath(QStringLiteral("huge.txt"));
    {
        // The block closes the file before it is read. One byte over the limit is enough to be
        // refused, and the message rounds the size up to 65 MB.
        QFile file(huge);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(kMaxDictionaryBytes + 1)); // sparse: no disk used
    }
    const std::pair<QString, QString> cases[] = {
        {fifo, QStringLiteral("不是普通文件")},                        // would wait for a writer forever
        {QStringLiteral("/dev/zero"), QStringLiteral("不是普通文件")}, // would never end
        {dir.path(), QStringLiteral("不是普通文件")},
        {huge, QStringLiteral("文件太大（65 MB），最多可读 64 MB")},
        {dir.filePath(QStringLiteral("missing.txt")), QStringLiteral("文件不存在")},
    };
    for (const auto &[path, reason] : cases) {
        try {
            ReadDictionaryFile(path);
            ADD_FAILURE() << "read " << path.toStdString();
        } catch (const std::runtime_error &error) {
            EXPECT_EQ(QString::fromUtf8(error.what()), reason) << path.toStdString();
        }
    }
}

TEST(ListModes, ADictionaryThatIsNoTextIsRefusedWholeAndReadAsTheRunGoesAlike)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("dict.txt"));
    const std::pair<std::string, QString> cases[] = {
        // A NUL used to end the file silently: 2 of 4 names read.
        {std::string("a\nb\0c\nd", 7), QStringLiteral("不是文本文件（第 2 行含有 NUL 字节）")},
        {std::string("one\ntwo\nthree\0", 14), QStringLiteral("不是文本文件（第 3 行含有 NUL 字节）")},
        {std::string("\x1F\x8B\x08\0\0\0\0\0\x02\x03", 10), // a gzip header
            QStringLiteral("不是文本文件（第 1 行含有 NUL 字节）")},
        {std::string("\xFF\xFE"
                     "a\0\n\0",
             6),
            QStringLiteral("这是 UTF-16 文本，请另存为 UTF-8 或 GBK 文本")},
    };
    for (const auto &[bytes, reason] : cases) {
        WriteFileAtomically(path, bytes);
        // Both ways of reading must refuse the same file with the same words.
        for (const bool streamed : {false, true}) {
            try {
                if (streamed)
                    TDictionaryStream().Open(path);
                else
                    ReadDictionaryFile(path);
                ADD_FAILURE() << "read " << bytes << (streamed ? " as a stream" : "");
            } catch (const std::runtime_error &error) {
                EXPECT_EQ(QString::fromUtf8(error.what()), reason) << bytes << (streamed ? " as a stream" : "");
            }
        }
    }
    // Other control characters are text, of names no registry can hold.
    EXPECT_EQ(ParseDictionaryText("a\tb\n\x01\x1B\n"), (std::vector<std::string>{"a\tb", "\x01\x1B"}));
}

TEST(ListModes, ADictionaryIsUtf8WhenItAllIsElseGbk)
{
    using Lines = std::vector<std::string>;
    // 小溪 in GBK happens to be valid UTF-8 ("СϪ"); the line beside it is not,
    // so the file is GBK and both are read as such.
    EXPECT_EQ(ParseDictionaryText("\xD0\xA1\xCF\xAA\n\xD6\xD0\xCE\xC4\n"), (Lines{"小溪", "中文"}));
    // Valid UTF-8 throughout, so the accented letters stay and are not taken for GBK pairs.
    EXPECT_EQ(ParseDictionaryText("caf\xC3\xA9\nm\xC3\xBCnchen\n"), (Lines{"café", "münchen"}));
    // A line that is GBK neither stays as it is, for the source to skip.
    EXPECT_EQ(ParseDictionaryText("\xD6\xD0\n\xFF\n"), (Lines{"中", "\xFF"}));
}

TEST(ListModes, NamesInAnyScriptAreAskedInTheirOwnIdnFormAndRefusedOnesCounted)
{
    RunConfig config = Rules(RunMode::WordList, CharKind::Letters, 0);
    // Raw GBK bytes in the fifth entry must give the same form as 中文 before it. The result is
    // listed twice, since the source does not drop repeats from a word list.
    config.wordList = {"café", "münchen", "пример", "中文", "\xD6\xD0\xCE\xC4", "a\xD7\x90", "\xCC\x81x"};
    Source source(config);
    EXPECT_EQ(DrainNames(source),
        (std::vector<std::string>{"xn--caf-dma", "xn--mnchen-3ya", "xn--e1afmkfd", "xn--fiq228c", "xn--fiq228c"}));
    EXPECT_EQ(source.Skipped(), 2); // mixed directions; a combining mark first
}

TEST(ListModes, WordListRepeatsAndRunsOut)
{
    RunConfig config = Rules(RunMode::WordList, CharKind::Letters, 5);
    // The body is repeated with its blanks, so " c " becomes " c  c ". Trimming the ends still
    // leaves blanks inside, and the entry is skipped.
    config.wordList = {"Ab", " c "};
    config.repeatCount = 2;
    Source source(config);
    EXPECT_EQ(DrainNames(source), (std::vector<std::string>{"abab"}));
    EXPECT_EQ(source.Skipped(), 1);
}

// The sizes 1000, 5 and 101 do not divide evenly by 3 or 7, so uneven shards are covered. With 7
// shards and 5 words, some shards are empty.
TEST(Shards, TheUnionOfTheShardsIsTheWholeRunWithoutOverlap)
{
    std::vector<std::string> dictionary;
    for (int i = 0; i < 101; ++i)
        dictionary.push_back("word" + std::to_string(i));
    RunConfig sequential = Rules(RunMode::Sequential, CharKind::Digits, 3);
    RunConfig words = Rules(RunMode::WordList, CharKind::Letters, 0);
    words.wordList = {"a", "b", "c", "d", "e"};
    const RunConfig fromDictionary = Rules(RunMode::Dictionary, CharKind::Letters, 0);
    const std::pair<const char *, RunConfig> cases[]
        = {{"sequential", sequential}, {"word list", words}, {"dictionary", fromDictionary}};
    for (const auto &[what, whole] : cases) {
        Source unsharded(whole, dictionary);
        const std::vector<std::string> single = DrainNames(unsharded);
        for (const int count : {1, 3, 7}) {
            // A multiset, so a name given by two shards appears twice and breaks the comparison; a
            // plain set would hide it.
            std::multiset<std::string> union_;
            int64_t totals = 0;
            for (int index = 0; index < count; ++index) {
                RunConfig shard = whole;
                shard.shardIndex = index;
                shard.shardCount = count;
                Source source(shard, dictionary);
                // A missing total counts as -1 and makes the sum below come out wrong.
                totals += source.Total().value_or(-1);
                for (const std::string &name : DrainNames(source))
                    union_.insert(name);
            }
            EXPECT_EQ(union_, std::multiset<std::string>(single.begin(), single.end())) << what << " " << count;
            EXPECT_EQ(totals, static_cast<int64_t>(single.size())) << what << " " << count;
        }
    }
}

TEST(Shards, RandomShardsDrawDisjointNamesAndATinySpaceEnds)
{
    std::set<std::string> seen;
    for (int index = 0; index < 3; ++index) {
        RunConfig shard = Rules(RunMode::Random, CharKind::Digits, 2);
        shard.shardIndex = index;
        shard.shardCount = 3;
        Source source(shard);
        // If a name cannot be inserted, an earlier shard already drew it or this shard repeated
        // itself.
        for (const std::string &name : DrainNames(source)) // each shard runs out of its own names
            EXPECT_TRUE(seen.insert(name).second) << name << " drawn by two shards";
    }
    // Draws are random and a shard gives up after too many without a new name, so a few of the 100
    // may never turn up.
    EXPECT_GE(seen.size(), 90u); // together nearly all of 00..99
    // More shards than names: some get none and end.
    RunConfig lonely = Rules(RunMode::Random, CharKind::Digits, 1);
    lonely.shardIndex = 41;
    lonely.shardCount = 50;
    Source source(lonely);
    // With ten names for 50 shards this one may well get nothing. The point is that draining it
    // comes to an end.
    EXPECT_LE(DrainNames(source).size(), 10u);
}

TEST(ListModes, ADictionaryReadAsTheRunGoesGivesTheSameEntriesAsReadWhole)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("dict.txt"));
    // Covers empty input, a missing last line break, lone and doubled CR, and both encodings. In
    // the GBK case the first line alone is valid UTF-8, so the encoding has to be settled over the
    // whole file before the first entry is returned.
    const std::string cases[] = {"", "a", "a\n", "\n", "a\r\nb\rc\n\nd",
        "\xEF\xBB\xBF"
        "bom\nx",
        "a\r", "a\r\r\n", "  spaced  \n\n\n", "last\r\n", "\xD0\xA1\xCF\xAA\n\xD6\xD0\xCE\xC4", "caf\xC3\xA9\n"};
    for (const std::string &bytes : cases) {
        WriteFileAtomically(path, bytes);
        TDictionaryStream stream;
        stream.Open(path);
        const std::vector<std::string> whole = ParseDictionaryText(bytes);
        // The count is known right after Open(), before anything is read, and must agree with the
        // whole read.
        ASSERT_EQ(stream.Count(), static_cast<int64_t>(whole.size())) << bytes;
        std::string entry;
        for (size_t i = 0; i < whole.size(); ++i) {
            ASSERT_TRUE(stream.Read(static_cast<int64_t>(i), entry)) << bytes;
            EXPECT_EQ(entry, whole[i]) << bytes;
        }
        // One past the last entry is a plain false and no exception.
        EXPECT_FALSE(stream.Read(static_cast<int64_t>(whole.size()), entry));
        if (whole.size() > 1) { // backwards starts over
            // The stream now stands at its end, so asking for entry 0 forces it to go back.
            ASSERT_TRUE(stream.Read(0, entry));
            EXPECT_EQ(entry, whole[0]) << bytes;
        }
    }
    // What a whole read refuses, this refuses with the same words.
    EXPECT_THROW(TDictionaryStream().Open(dir.path()), std::runtime_error);
    EXPECT_THROW(TDictionaryStream().Open(dir.filePath(QStringLiteral("missing.txt"))), std::runtime_error);
}
