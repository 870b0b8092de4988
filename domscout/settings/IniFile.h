#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// An INI document, read and written by one set of rules (used for the
// settings file and for whois.ini):
//  - every line is cut of blanks and control characters at both ends;
//  - empty lines and lines beginning with ";" are comments;
//  - "[name]" opens a section (name cut again);
//  - any other line in a section with "=" is key = value, split at the first
//    "=", both sides cut; lines before the first section belong to none;
//  - sections and keys are found without regard to ASCII letter case; the
//    first of two equal sections or keys wins; values come back as read;
//  - a UTF-8 byte-order mark at the very start is not part of the first line.
// Every line that is not an entry is kept, so writing the document back
// loses nothing it does not know; runs of such lines are kept as one block,
// so the memory a document takes stays close to the size of its file.
// Lookups never modify the document, so a parsed document may be read from
// many threads at once.
class TIniFile {
public:
    static TIniFile Parse(std::string_view bytes);

    // The document with CR LF line ends.
    std::string Serialize() const;

    bool HasSection(std::string_view section) const;
    std::optional<std::string_view> Find(std::string_view section, std::string_view key) const;

    std::string ReadString(std::string_view section, std::string_view key, std::string_view fallback) const;
    // A value that is not a decimal integer within 32 bits reads as `fallback`.
    int ReadInteger(std::string_view section, std::string_view key, int fallback) const;
    // Read as an integer; anything other than 0 is true.
    bool ReadBool(std::string_view section, std::string_view key, bool fallback) const;

    // Replaces the value of the first matching key, or adds the key at the end
    // of its section, or adds the section at the end of the document. A value
    // never starts a new line: CR, LF and NUL in it are dropped (callers that
    // take values from users refuse them first, see HasLineBreakOrNul). A
    // section or key that could not be read back as written throws
    // std::invalid_argument.
    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    void WriteInteger(std::string_view section, std::string_view key, int value);
    void WriteBool(std::string_view section, std::string_view key, bool value);

    // True when `value` holds a CR, an LF or a NUL: no settings value may.
    static bool HasLineBreakOrNul(std::string_view value);

private:
    struct Line {
        // For a run of lines that are not entries: the lines as read, each
        // followed by CR LF. Empty for entries.
        std::string text;
        std::string key;
        std::string value;
        bool isEntry = false;
    };
    static void AppendOtherLine(std::vector<Line> &lines, std::string_view line);
    struct Section {
        std::string name;
        std::vector<Line> lines;
    };

    const Section *FindSection(std::string_view section) const;
    Section &SectionForWriting(std::string_view section);

    bool byteOrderMark_ = false;
    std::vector<Line> preamble_;
    std::vector<Section> sections_;
    std::unordered_map<std::string, size_t> sectionIndex_; // lowered name -> first section
};
