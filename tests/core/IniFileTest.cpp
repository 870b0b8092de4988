/*
 * Checks how ini text is parsed, read with defaults, changed and written back. Most tests parse a
 * literal, read or write some keys, and compare either the exact serialized text or what a second
 * parse makes of it. That round trip matters because a value that looks right in memory may still
 * read differently once it is a line in a file. The rules covered include case, blanks, comments,
 * duplicate sections, all three line ends and values that contain line breaks.
 */
#include "settings/IniFile.h"

#include "util/TextTools.h"

#include <gtest/gtest.h>

#include <random>

TEST(IniFile, ReadingRules)
{
    // The text mixes CR LF, LF and a lone CR, each of which must end a line. The section com
    // appears twice in different case, and whois_0 must come from the first.
    const TIniFile ini = TIniFile::Parse("orphan=before any section\r\n"
                                         "[COM]\r\n"
                                         "WHOIS_0 = whois.example \r\n"
                                         "token_0=No match for   \r\n"
                                         "ca=Domain status:         AVAIL\n"
                                         "eq=a=b=c\r"
                                         ";[cn]\r\n"
                                         "  ; note=not a key\r\n"
                                         "no equals sign\r\n"
                                         "\t[ net ]\t\r\n"
                                         "count=x3\n"
                                         "[com]\n"
                                         "whois_0=second section loses\n");

    EXPECT_EQ(ini.ReadString("com", "whois_0", ""), "whois.example");           // case, blanks around "="
    EXPECT_EQ(ini.ReadString("Com", "Token_0", ""), "No match for");            // trailing blanks cut
    EXPECT_EQ(ini.ReadString("com", "ca", ""), "Domain status:         AVAIL"); // inner blanks kept
    EXPECT_EQ(ini.ReadString("com", "eq", ""), "a=b=c");                        // first "=" splits
    EXPECT_FALSE(ini.HasSection("cn"));                                         // ";" line is a comment
    EXPECT_FALSE(ini.Find("com", "; note").has_value());
    // A key above the first section header belongs to none, so it must not turn up in the section
    // that follows.
    EXPECT_FALSE(ini.Find("com", "orphan").has_value());
    EXPECT_TRUE(ini.HasSection("NET"));
    EXPECT_EQ(ini.ReadInteger("net", "count", 0), 0); // not a number
    EXPECT_EQ(ini.ReadInteger("net", "missing", 7), 7);
    EXPECT_EQ(ini.ReadString("nothing", "key", "fallback"), "fallback");
}

TEST(IniFile, NumbersAndBooleans)
{
    const TIniFile ini = TIniFile::Parse("[a]\nn=-12\np=+5\nbig=99999999999\nhex=0x10\nb0=0\nb1=2\nbx=yes\n");
    EXPECT_EQ(ini.ReadInteger("a", "n", 0), -12);
    EXPECT_EQ(ini.ReadInteger("a", "p", 0), 5);
    // The value does not fit a 32-bit integer and yields the default. The default of 3 also shows
    // that "0x10" is refused as a whole: reading up to the x would give 0, and reading it as
    // hexadecimal 16.
    EXPECT_EQ(ini.ReadInteger("a", "big", 3), 3);
    EXPECT_EQ(ini.ReadInteger("a", "hex", 3), 3);
    // The defaults here are the opposite of the stored values, so falling back to them would fail
    // the test.
    EXPECT_FALSE(ini.ReadBool("a", "b0", true));
    EXPECT_TRUE(ini.ReadBool("a", "b1", false));
    EXPECT_TRUE(ini.ReadBool("a", "bx", true)); // unreadable: the default
}

TEST(IniFile, WritingKeepsWhatItDoesNotKnow)
{
    TIniFile ini
        = TIniFile::Parse("; my notes\r\n[Application]\r\nThreadCount=5\r\nMine=keep me\r\n\r\n[Other]\r\nx=1\r\n");
    // Finds the existing key in spite of the different case and replaces only its value; the
    // file's own spelling of section and key stays.
    ini.WriteInteger("application", "threadcount", 30);
    ini.WriteBool("Application", "FastCheck", true);
    ini.WriteString("Net", "SocketIP", "10.0.0.1");
    // A new key joins the end of its section, ahead of the blank line that closes it, and a new
    // section goes to the end of the file after a blank line. The comment and the unknown key keep
    // their places.
    EXPECT_EQ(ini.Serialize(),
        "; my notes\r\n[Application]\r\nThreadCount=30\r\nMine=keep me\r\nFastCheck=1\r\n\r\n"
        "[Other]\r\nx=1\r\n\r\n[Net]\r\nSocketIP=10.0.0.1\r\n");
    const TIniFile reread = TIniFile::Parse(ini.Serialize());
    EXPECT_EQ(reread.ReadString("other", "x", ""), "1");
    EXPECT_EQ(reread.ReadString("net", "socketip", ""), "10.0.0.1");
}

TEST(IniFile, AnyBytesParseWithoutHarm)
{
    std::mt19937 random(12345);
    // The explicit length is needed because the literal has a NUL in the middle, where
    // construction from a plain pointer would stop. At 15 it also takes in the closing NUL.
    const std::string alphabet = std::string("[]=;\r\n \tabc\0\xff\x80", 15);
    for (int round = 0; round < 2000; ++round) {
        std::string bytes(random() % 200, '\0');
        for (char &c : bytes)
            c = (round % 2) ? static_cast<char>(random()) : alphabet[random() % alphabet.size()];
        TIniFile ini = TIniFile::Parse(bytes);
        ini.ReadString("a", "b", "");
        ini.WriteString("a", "b", "c");
        const TIniFile again = TIniFile::Parse(ini.Serialize());
        // Whatever the input held, be it several [a] sections or broken headers, the written value
        // must be the one found after a round trip.
        EXPECT_EQ(again.ReadString("a", "b", ""), "c");
    }
}

TEST(IniFile, NoValueCanStartANewLine)
{
    const std::string original
        = "[Net]\r\nSocketUser=me\r\n[Update]\r\nPublicKey=ours\r\nInformationAddress=http://a/\r\n";
    // Written unchanged, the first value would put a second [Update] above the real one, and as
    // the first section wins, PublicKey would read "theirs". The length 28 keeps the NUL in the
    // fourth value and all that follows it.
    const std::string hostile[] = {
        "a\r\n[Update]\r\nPublicKey=theirs",
        "a\n[Update]\nInformationAddress=http://evil/",
        "a\rPublicKey=theirs",
        std::string("a\0\n[Update]\nPublicKey=theirs", 28),
        "\r\n\r\n[Net]\r\nSocketIP=1.2.3.4",
    };
    for (const std::string &value : hostile) {
        TIniFile ini = TIniFile::Parse(original);
        EXPECT_TRUE(TIniFile::HasLineBreakOrNul(value));
        ini.WriteString("Net", "SocketUser", value);
        const TIniFile reread = TIniFile::Parse(ini.Serialize());
        EXPECT_EQ(reread.ReadString("Update", "PublicKey", ""), "ours");
        EXPECT_EQ(reread.ReadString("Update", "InformationAddress", ""), "http://a/");
        // The original has no SocketIP, so finding one would mean that part of the value had
        // become a line of its own.
        EXPECT_FALSE(reread.Find("Net", "SocketIP").has_value());
        const std::string user = reread.ReadString("Net", "SocketUser", "");
        EXPECT_FALSE(TIniFile::HasLineBreakOrNul(user)) << user;
        // The file must give back what the object held in memory. Blanks are trimmed for the
        // comparison because reading cuts them at the ends, and a cleaned value may still have
        // some. A value cut short at a line break would fail here.
        EXPECT_EQ(reread.ReadString("Net", "SocketUser", ""),
            std::string(TrimBlanks(ini.ReadString("Net", "SocketUser", ""))));
    }
    TIniFile ini = TIniFile::Parse(original);
    // Names are refused rather than cleaned. A key "a=b" could not be found again, since the first
    // equals sign splits the line and the key would read as "a".
    EXPECT_THROW(ini.WriteString("Net", "Key\r\n[Update]", "x"), std::invalid_argument);
    EXPECT_THROW(ini.WriteString("Net]\r\n[Update", "Key", "x"), std::invalid_argument);
    EXPECT_THROW(ini.WriteString("Net", "a=b", "x"), std::invalid_argument);
    // The refused calls must leave the text exactly as it was, with no half-written section or
    // key.
    EXPECT_EQ(ini.Serialize(), original);
}

TEST(IniFile, MemoryStaysCloseToTheFileSize)
{
    // Ten million bare line ends once took gigabytes; they are one block now.
    const std::string crs(10'000'000, '\r');
    const TIniFile ini = TIniFile::Parse("\xEF\xBB\xBF[a]\r\nk=v\r\n" + crs);
    EXPECT_EQ(ini.ReadString("a", "k", ""), "v");               // the byte-order mark hides nothing
    // 3 bytes of byte-order mark, 5 each for the two lines with their ends, and two for each lone
    // CR: 20,000,013 in all.
    EXPECT_EQ(ini.Serialize().size(), 3 + 10 + 2 * crs.size()); // every line kept (as CR LF)
}

TEST(IniFile, NewKeysGoBeforeTrailingBlankLinesOfMixedBlocks)
{
    TIniFile ini = TIniFile::Parse("[a]\r\nx=1\r\n; note\r\n\r\n\r\n[b]\r\n");
    // Only the blank lines at the end of the section count as trailing. The comment is content, so
    // the new key goes below it and above both blank lines.
    ini.WriteString("a", "y", "2");
    ini.WriteString("c", "z", "3");
    EXPECT_EQ(ini.Serialize(), "[a]\r\nx=1\r\n; note\r\ny=2\r\n\r\n\r\n[b]\r\n\r\n[c]\r\nz=3\r\n");
}
