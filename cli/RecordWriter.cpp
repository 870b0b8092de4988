#include "RecordWriter.h"

#include "checkers/TextTools.h"
#include "engine/RecordFormat.h"

TRecordWriter::TRecordWriter(std::FILE *out, CliOptions::Format format) : out_(out), format_(format)
{
}

void TRecordWriter::Begin()
{
    if (format_ != CliOptions::Format::Csv)
        return;
    std::fputs((RecordFormat::CsvHeader() + "\n").c_str(), out_);
    std::fflush(out_);
}

void TRecordWriter::Write(const std::vector<TCheckedName> &names)
{
    for (const TCheckedName &name : names)
        std::fputs((Record(name, format_) + "\n").c_str(), out_);
    std::fflush(out_);
}

std::string TRecordWriter::Record(const TCheckedName &name, CliOptions::Format format)
{
    switch (format) {
    case CliOptions::Format::Jsonl:
        return RecordFormat::JsonObject(name);
    case CliOptions::Format::Csv:
        return RecordFormat::CsvLine(name);
    case CliOptions::Format::Text:
        break;
    }
    const std::vector<std::string> values = RecordFormat::Values(name);
    std::string line = values[0] + "  " + values[2];
    if (!values[3].empty())
        line += "  (" + values[3] + ")";
    return EscapeControls(line, true);
}
