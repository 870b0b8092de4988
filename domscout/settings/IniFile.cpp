#include "settings/IniFile.h"

#include "checkers/TextTools.h"


namespace {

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

} // namespace

TIniFile TIniFile::Parse(std::string_view bytes)
{
    TIniFile ini;
    Section *current = nullptr;
    for (std::string &raw : SplitTextLines(bytes)) {
        const std::string_view line = TrimBlanks(raw);
        Line parsed;
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            ini.sections_.push_back(Section{std::string(TrimBlanks(line.substr(1, line.size() - 2))), {}});
            current = &ini.sections_.back();
            ini.sectionIndex_.try_emplace(AsciiLower(current->name), ini.sections_.size() - 1);
            continue;
        }
        const size_t equals = line.find('=');
        if (!line.empty() && line.front() != ';' && equals != std::string_view::npos && current) {
            parsed.isEntry = true;
            parsed.key = std::string(TrimBlanks(line.substr(0, equals)));
            parsed.value = std::string(TrimBlanks(line.substr(equals + 1)));
        } else {
            parsed.text = std::string(line);
        }
        (current ? current->lines : ini.preamble_).push_back(std::move(parsed));
    }
    return ini;
}

std::string TIniFile::Serialize() const
{
    std::string out;
    const auto writeLines = [&out](const std::vector<Line> &lines) {
        for (const Line &line : lines) {
            if (line.isEntry)
                out += line.key + "=" + line.value;
            else
                out += line.text;
            out += "\r\n";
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
    const auto it = sectionIndex_.find(AsciiLower(TrimBlanks(section)));
    return it == sectionIndex_.end() ? nullptr : &sections_[it->second];
}

bool TIniFile::HasSection(std::string_view section) const
{
    return FindSection(section) != nullptr;
}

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
    return ReadInteger(section, key, fallback ? 1 : 0) != 0;
}

TIniFile::Section &TIniFile::SectionForWriting(std::string_view section)
{
    if (const Section *found = FindSection(section))
        return sections_[static_cast<size_t>(found - sections_.data())];
    // Keep an empty line between the last section and the new one.
    if (!sections_.empty()) {
        std::vector<Line> &last = sections_.back().lines;
        if (last.empty() || last.back().isEntry || !last.back().text.empty())
            last.push_back(Line{});
    }
    sections_.push_back(Section{std::string(section), {}});
    sectionIndex_.try_emplace(AsciiLower(section), sections_.size() - 1);
    return sections_.back();
}

void TIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value)
{
    Section &target = SectionForWriting(section);
    for (Line &line : target.lines) {
        if (line.isEntry && EqualsIgnoringAsciiCase(line.key, key)) {
            line.value = std::string(value);
            return;
        }
    }
    // New keys go after the section's last entry, before its trailing blank lines.
    auto insertAt = target.lines.end();
    while (insertAt != target.lines.begin() && !(insertAt - 1)->isEntry && (insertAt - 1)->text.empty())
        --insertAt;
    Line entry;
    entry.isEntry = true;
    entry.key = std::string(key);
    entry.value = std::string(value);
    target.lines.insert(insertAt, std::move(entry));
}

void TIniFile::WriteInteger(std::string_view section, std::string_view key, int value)
{
    WriteString(section, key, std::to_string(value));
}

void TIniFile::WriteBool(std::string_view section, std::string_view key, bool value)
{
    WriteString(section, key, value ? "1" : "0");
}
