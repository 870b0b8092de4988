#include "records/RecordFormat.h"

#include <gtest/gtest.h>

#include <string>

// Every field of a CSV record is opened by a spreadsheet: one that begins
// like a formula must arrive as text, and the quoting must keep the ' that
// says so inside the field.
TEST(RecordFormat, CsvFieldsThatLookLikeFormulasBecomeTextAndTheRestStaysAsItIs)
{
    const std::pair<std::string, std::string> cases[] = {
        {"=1+1", "'=1+1"},
        {"+1", "'+1"},
        {"-1", "'-1"},
        {"@SUM(A1)", "'@SUM(A1)"},
        {"\tx", "'\tx"},
        {"\rx", "\"'\rx\""},
        {"=HYPERLINK(\"http://x\",\"y\")", "\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\""},
        {"a=b", "a=b"},
        {" =x", " =x"},
        {"\"=x\"", "\"\"\"=x\"\"\""},
        {"a,b", "\"a,b\""},
        {"", ""},
    };
    for (const auto &[value, field] : cases) {
        TDecidedName name{.domainName = "a.cn", .ext = "cn", .reason = value};
        EXPECT_EQ(RecordFormat::CsvLine(name), "a.cn,cn,unknown," + field + ",,,,,,") << value;
        name.reason.clear();
        name.server = value;
        EXPECT_EQ(RecordFormat::CsvLine(name), "a.cn,cn,unknown,,,," + field + ",,,") << value;
    }
}
