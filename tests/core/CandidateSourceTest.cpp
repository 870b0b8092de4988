#include "checkers/SharedRandom.h"
#include "engine/DictionaryFile.h"
#include "engine/pDM_Common.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <set>
#include <sys/stat.h>

namespace {

std::vector<std::string> DrainNames(TDM_Common &dm, size_t limit = 1000000)
{
    std::vector<std::string> names;
    std::string name;
    while (names.size() < limit && dm.GetNextName(name))
        names.push_back(name);
    return names;
}

void SetSequential(TDM_Common &dm, uint8_t alphabet, int length, std::string prefix = {})
{
    dm.SearchMode = 1;
    dm.Alphabet = alphabet;
    dm.NameLength = length;
    dm.RepeatCount = 0;
    dm.Prefix = std::move(prefix);
    dm.Position = 0;
}

} // namespace

TEST(RandomMode, DigitsOfLengthOneGiveTenLabelsThenRunOut)
{
    SharedRandom::Seed(3);
    TDM_Common dm;
    dm.SearchMode = 0;
    dm.CharKind = 1;
    dm.NameLength = 1;
    const std::vector<std::string> names = DrainNames(dm);
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), 10u);
    EXPECT_EQ(names.size(), 10u);
    std::string name;
    EXPECT_FALSE(dm.GetNextName(name));
    // Every call, failed ones included, remembers its last draw.
    EXPECT_EQ(dm.DrawnNames.Count(), 12u);
}

TEST(RandomMode, RepeatCheckIgnoresCaseWhileLabelsKeepIt)
{
    TDM_Common dm;
    dm.SearchMode = 0;
    dm.CharKind = 3;
    dm.CustomChars = "Q";
    dm.NameLength = 1;
    dm.Prefix = "  My";
    dm.Suffix = "\t";
    std::string name;
    ASSERT_TRUE(dm.GetNextName(name));
    EXPECT_EQ(name, "MyQ"); // trimmed, case kept

    dm.DrawnNames.Clear();
    dm.DrawnNames.Append("myq");
    EXPECT_FALSE(dm.GetNextName(name));
    EXPECT_EQ(name, "MyQ");
}

TEST(RandomMode, RepeatWritesTheBodyRepeatPlusOneTimesAndEmptyLabelIsSkipped)
{
    TDM_Common dm;
    dm.SearchMode = 0;
    dm.CharKind = 0;
    dm.NameLength = 2;
    dm.RepeatCount = 2;
    dm.Prefix = "x";
    std::string name;
    ASSERT_TRUE(dm.GetNextName(name));
    ASSERT_EQ(name.size(), 7u);
    EXPECT_EQ(name.substr(1, 2), name.substr(3, 2));
    EXPECT_EQ(name.substr(1, 2), name.substr(5, 2));

    TDM_Common empty;
    empty.SearchMode = 0;
    empty.NameLength = 0;
    EXPECT_TRUE(DrainNames(empty).empty()); // an empty label is never queried
    EXPECT_EQ(empty.SkippedCount, 1);

    TDM_Common unusable; // every draw holds a blank: the run ends after 100 of them
    unusable.SearchMode = 0;
    unusable.CharKind = 3;
    unusable.CustomChars = " &";
    unusable.NameLength = 8;
    EXPECT_TRUE(DrainNames(unusable).empty());
    EXPECT_EQ(unusable.SkippedCount, 100);
}

TEST(SequentialMode, CountsThroughEveryAlphabet)
{
    struct Case {
        uint8_t alphabet;
        std::string custom;
        int length;
        size_t count;
        std::vector<std::string> first;
        std::string last;
    };
    const Case cases[] = {
        {1, "", 2, 676, {"aa", "ab"}, "zz"},
        {0, "", 2, 100, {"00", "01"}, "99"},
        {2, "", 1, 36, {"0", "1"}, "z"},
        {3, "xy0", 2, 9, {"xx", "xy", "x0", "yx", "yy", "y0", "0x", "0y", "00"}, "00"},
        {3, "abc", 2, 9, {"aa", "ab", "ac", "ba"}, "cc"},
        {3, "x", 3, 1, {"xxx"}, "xxx"}, // a one-character list gives one name
        {1, "", 0, 0, {}, ""},          // length 0 yields nothing
    };
    for (const Case &c : cases) {
        TDM_Common dm;
        SetSequential(dm, c.alphabet, c.length);
        dm.CustomChars = c.custom;
        const std::vector<std::string> names = DrainNames(dm);
        ASSERT_EQ(names.size(), c.count) << int(c.alphabet) << " " << c.custom;
        if (c.count == 0)
            continue;
        EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + c.first.size()), c.first);
        EXPECT_EQ(names.back(), c.last);
    }
}

TEST(SequentialMode, PrefixIsLoweredAndTheRunEndsAfterTheLastName)
{
    TDM_Common dm;
    SetSequential(dm, 1, 3, "My");
    const std::vector<std::string> names = DrainNames(dm);
    ASSERT_EQ(names.size(), 17576u);
    EXPECT_EQ(names.front(), "myaaa");
    EXPECT_EQ(names.back(), "myzzz");
    const int32_t position = dm.Position;
    std::string name;
    EXPECT_FALSE(dm.GetNextName(name));
    EXPECT_EQ(dm.Position, position);
}

TEST(SequentialMode, RepeatCountOfTwoGivesTwoCopiesAndZeroOrOneGiveOne)
{
    const std::pair<int, const char *> cases[] = {{0, "abz"}, {1, "abz"}, {2, "ababz"}, {3, "abababz"}};
    for (const auto &[repeat, expected] : cases) {
        TDM_Common dm;
        SetSequential(dm, 1, 2);
        dm.Suffix = "Z";
        dm.RepeatCount = repeat;
        dm.Position = 1;
        std::string name;
        ASSERT_TRUE(dm.GetNextName(name));
        EXPECT_EQ(name, expected);
    }
}

TEST(SequentialMode, CounterEndsCleanlyAtItsLimit)
{
    TDM_Common dm;
    SetSequential(dm, 0, 10);
    dm.Position = INT32_MAX - 1;
    std::string name;
    ASSERT_TRUE(dm.GetNextName(name));
    EXPECT_EQ(name, "2147483646");
    EXPECT_FALSE(dm.GetNextName(name));
    EXPECT_EQ(dm.Position, INT32_MAX);
}

TEST(ListModes, DictionaryLinesBecomeLoweredLabels)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("words.txt"));
    std::ofstream(path.toStdString(), std::ios::binary) << "Apple\r\n\r\nb c";

    TDM_Common dm;
    dm.Dictionary = ReadDictionaryFile(path);
    ASSERT_EQ(dm.Dictionary, (std::vector<std::string>{"Apple", "", "b c"}));
    dm.SearchMode = 2;
    dm.Prefix = "Pre";
    dm.Suffix = "X";
    EXPECT_EQ(DrainNames(dm), (std::vector<std::string>{"preapplex", "prex"}));
    EXPECT_EQ(dm.SkippedCount, 1); // "preb cx" holds a blank
}

TEST(ListModes, DictionaryReadingRule)
{
    using Lines = std::vector<std::string>;
    EXPECT_EQ(ParseDictionaryText("\xEF\xBB\xBF" "abc\n"), Lines{"abc"}); // UTF-8 mark dropped
    EXPECT_EQ(ParseDictionaryText(std::string_view("a\nb\0c\nd", 7)), (Lines{"a", "b"}));
    EXPECT_EQ(ParseDictionaryText(" x \r y\n\r\nz\n"), (Lines{" x ", " y", "", "z"}));
    EXPECT_EQ(ParseDictionaryText("dup\ndup"), (Lines{"dup", "dup"}));
    EXPECT_THROW(ReadDictionaryFile(QStringLiteral("/nonexistent/dictionary.txt")), std::runtime_error);
}

TEST(ListModes, DictionariesThatAreNoFilesOrTooBigAreRefusedAtOnce)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("pipe"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString huge = dir.filePath(QStringLiteral("huge.txt"));
    {
        QFile file(huge);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(kMaxDictionaryBytes + 1)); // sparse: no disk used
    }
    const std::pair<QString, QString> cases[] = {
        {fifo, QStringLiteral("不是普通文件")},       // would wait for a writer forever
        {QStringLiteral("/dev/zero"), QStringLiteral("不是普通文件")}, // would never end
        {dir.path(), QStringLiteral("不是普通文件")},
        {huge, QStringLiteral("文件太大（65 MB），最多可读 64 MB")},
        {dir.filePath(QStringLiteral("missing.txt")), QStringLiteral("文件夹不存在")},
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

TEST(ListModes, WordListRepeatsAndRunsOut)
{
    TDM_Common dm;
    dm.SearchMode = 3;
    dm.WordList = {"Ab", " c "};
    dm.RepeatCount = 2;
    EXPECT_EQ(DrainNames(dm), (std::vector<std::string>{"abab"}));
    EXPECT_EQ(dm.SkippedCount, 1);
}
