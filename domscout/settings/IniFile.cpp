/*
 * Turns INI bytes into an ordered list of sections and writes them back, so that settings can be
 * changed without losing the lines around them. Parse sorts each line into an entry or into a
 * block of other lines, and Serialize walks the same lists in the same order. Typed reads all go
 * through Find, and typed writes through WriteString, which finds or creates its section first.
 * The section index holds positions in the section list, which stay right because sections are
 * only ever appended.
 */
#include "settings/IniFile.h"

#include "util/TextTools.h"

#include <stdexcept>

namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// Folds only A to Z, so bytes outside ASCII must match exactly. It compares in place, which spares
// Find a lowered copy of each key it passes.
bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

// Where the blank lines at the end of a block of other lines begin.
size_t TrailingBlankLinesStart(const std::string &block)
{
    size_t keep = block.size();
    // The line end that closes a text line must stay, so a CR LF is dropped only when another CR
    // LF, or the start of the block, stands before it. "; a" followed by three CR LF is 9 bytes
    // long: keep goes 9, 7, 5 and stops, since " a" stands before the last pair. A block of
    // nothing but blank lines gives 0.
    while (keep >= 2 && std::string_view(block).substr(keep - 2, 2) == kLineEnd
        && (keep == 2 || (keep >= 4 && std::string_view(block).substr(keep - 4, 2) == kLineEnd)))
        keep -= 2;
    return keep;
}

} // namespace

bool TIniFile::HasLineBreakOrNul(std::string_view value)
{
    // The length 3 is given because the set contains a NUL; without it the view would end there
    // and NUL would not be searched for.
    return value.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

void TIniFile::AppendOtherLine(std::vector<Line> &lines, std::string_view line)
{
    // Starts a new block only after an entry or in an empty list, so two blocks never stand side
    // by side. WriteString counts on this when it looks for trailing blank lines in the last
    // element alone.
    if (lines.empty() || lines.back().isEntry)
        lines.push_back(Line{});
    std::string &block = lines.back().text;
    block.append(line);
    block.append(kLineEnd);
}

TIniFile TIniFile::Parse(std::string_view bytes)
{
    TIniFile ini;
    // Left in place, the mark would hide a "[" at the start of the first line. The flag lets
    // Serialize put it back.
    if (bytes.starts_with(kUtf8Bom)) {
        ini.byteOrderMark_ = true;
        bytes.remove_prefix(kUtf8Bom.size());
    }
    // Points into a vector that may move its elements when it grows, so it has to be set again
    // after every push_back below.
    Section *current = nullptr;
    ForEachTextLine(bytes, [&](std::string_view raw) {
        const std::string_view line = TrimBlanks(raw);
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            ini.sections_.push_back(Section{std::string(TrimBlanks(line.substr(1, line.size() - 2))), {}});
            current = &ini.sections_.back();
            // try_emplace keeps the position already stored, so the first of two equal names wins.
            // The later section stays in the list and is written back, but lookups do not reach
            // it.
            ini.sectionIndex_.try_emplace(AsciiLower(current->name), ini.sections_.size() - 1);
            return;
        }
        std::vector<Line> &lines = current ? current->lines : ini.preamble_;
        const size_t equals = line.find('=');
        // "a = b=c" becomes key "a" and value "b=c". Before the first section current is null, so
        // even a line with "=" is kept as plain text.
        if (!line.empty() && line.front() != ';' && equals != std::string_view::npos && current) {
            Line entry;
            entry.isEntry = true;
            entry.key = std::string(TrimBlanks(line.substr(0, equals)));
            entry.value = std::string(TrimBlanks(line.substr(equals + 1)));
            lines.push_back(std::move(entry));
        } else {
            AppendOtherLine(lines, line);
        }
    });
    return ini;
}

std::string TIniFile::Serialize() const
{
    std::string out;
    if (byteOrderMark_)
        out += kUtf8Bom;
    const auto writeLines = [&out](const std::vector<Line> &lines) {
        for (const Line &line : lines) {
            // Entries are rebuilt, so "a = b" is written as "a=b"; blocks already carry their own
            // line ends.
            if (line.isEntry)
                out += line.key + "=" + line.value + std::string(kLineEnd);
            else
                out += line.text;
        }
    };
    writeLines(preamble_);
    for (const Section &section : sections_) {
        out += "[" + section.name + "]\r\n";
        writeLines(section.lines);
    }
    return out;
}

const TIniFile::Section *TIniFile::FindSection(std::string_view section) const
{
    // The name gets the same lowering as the keys of the index; any change to one must be made to
    // both.
    const auto it = sectionIndex_.find(AsciiLower(TrimBlanks(section)));
    return it == sectionIndex_.end() ? nullptr : &sections_[it->second];
}

bool TIniFile::HasSection(std::string_view section) const
{
    return FindSection(section) != nullptr;
}

// The view points into the stored value, so use it before the document is written to or destroyed.
// The scan runs in file order, which makes the first of two equal keys win.
std::optional<std::string_view> TIniFile::Find(std::string_view section, std::string_view key) const
{
    const Section *found = FindSection(section);
    if (!found)
        return std::nullopt;
    for (const Line &line : found->lines) {
        if (line.isEntry && EqualsIgnoringAsciiCase(line.key, key))
            return std::string_view(line.value);
    }
    return std::nullopt;
}

std::string TIniFile::ReadString(std::string_view section, std::string_view key, std::string_view fallback) const
{
    return std::string(Find(section, key).value_or(fallback));
}

int TIniFile::ReadInteger(std::string_view section, std::string_view key, int fallback) const
{
    const auto value = Find(section, key);
    if (!value)
        return fallback;
    return ParseDecimalInt(*value).value_or(fallback);
}

bool TIniFile::ReadBool(std::string_view section, std::string_view key, bool fallback) const
{
    // The fallback travels as 1 or 0, so a word such as "yes" gives the fallback and not true.
    return ReadInteger(section, key, fallback ? 1 : 0) != 0;
}

TIniFile::Section &TIniFile::SectionForWriting(std::string_view section)
{
    // The pointer is turned into an index to reach the same section without const. The checks
    // below concern new names only: " Net " finds an existing "Net", but throws when there is
    // none.
    if (const Section *found = FindSection(section))
        return sections_[static_cast<size_t>(found - sections_.data())];
    if (section.empty() || section.find(']') != std::string_view::npos || HasLineBreakOrNul(section)
        || TrimBlanks(section) != section)
        throw std::invalid_argument("not a section name: " + std::string(section));
    // Keep an empty line between the last section and the new one.
    if (!sections_.empty()) {
        std::vector<Line> &last = sections_.back().lines;
        // Only a trailing block can end in a blank line; a last section that is empty or ends with
        // an entry gets one added.
        const bool endsBlank = !last.empty() && !last.back().isEntry
            && TrailingBlankLinesStart(last.back().text) < last.back().text.size();
        if (!endsBlank)
            AppendOtherLine(last, "");
    }
    sections_.push_back(Section{std::string(section), {}});
    sectionIndex_.try_emplace(AsciiLower(section), sections_.size() - 1);
    return sections_.back();
}

void TIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value)
{
    // These are the keys Parse would read differently: ";" makes a comment, "=" moves the split,
    // and outer blanks are cut. Key "[x" with value "y]" would give "[x=y]", which is a section
    // header.
    if (key.empty() || key.front() == ';' || key.front() == '[' || key.find('=') != std::string_view::npos
        || HasLineBreakOrNul(key) || TrimBlanks(key) != key)
        throw std::invalid_argument("not a key name: " + std::string(key));
    std::string safeValue(value);
    std::erase_if(safeValue, [](char c) { return c == '\r' || c == '\n' || c == '\0'; });

    // Comes after the key check, so a refused key does not leave a new, empty section behind.
    Section &target = SectionForWriting(section);
    for (Line &line : target.lines) {
        if (line.isEntry && EqualsIgnoringAsciiCase(line.key, key)) {
            // The entry keeps its place and the spelling of its key; later duplicates are left
            // alone.
            line.value = std::move(safeValue);
            return;
        }
    }
    Line entry;
    entry.isEntry = true;
    entry.key = std::string(key);
    entry.value = std::move(safeValue);
    // New keys go after the section's last entry, before its trailing blank lines.
    if (target.lines.empty() || target.lines.back().isEntry) {
        target.lines.push_back(std::move(entry));
        return;
    }
    // The last block is split around the new entry. With "; note", CR LF, CR LF the blanks start
    // at 8, so the result is the note, the entry and one blank line. The blanks are copied out
    // first because block refers into the vector, and push_back may move its elements.
    Line blanks;
    std::string &block = target.lines.back().text;
    const size_t blankStart = TrailingBlankLinesStart(block);
    blanks.text = block.substr(blankStart);
    block.resize(blankStart);
    // A wholly blank block has nothing left to keep, so the entry takes its slot.
    if (block.empty())
        target.lines.back() = std::move(entry);
    else
        target.lines.push_back(std::move(entry));
    if (!blanks.text.empty())
        target.lines.push_back(std::move(blanks));
}

void TIniFile::WriteInteger(std::string_view section, std::string_view key, int value)
{
    WriteString(section, key, std::to_string(value));
}

void TIniFile::WriteBool(std::string_view section, std::string_view key, bool value)
{
    WriteString(section, key, value ? "1" : "0");
}
