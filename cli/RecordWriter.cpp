/*
 * Renders decided names as JSON, CSV or plain text lines and appends them to an open stdio stream.
 * Begin, called before the first Write, puts the CSV header where one is due. Both go through Put,
 * which flushes, counts the bytes and records the error that makes later Write calls refuse.
 */
#include "RecordWriter.h"

#include "records/RecordFormat.h"
#include "util/IdnName.h"
#include "util/TextTools.h"

#include <cerrno>

TRecordWriter::TRecordWriter(std::FILE *out, CliOptions::Format format) : out_(out), format_(format)
{
}

bool TRecordWriter::Begin(bool outputHasContent)
{
    if (format_ != CliOptions::Format::Csv || outputHasContent)
        return true;
    return Put(RecordFormat::CsvHeader() + "\n");
}

bool TRecordWriter::Write(const std::vector<TDecidedName> &names)
{
    if (error_ != 0)
        return false;
    std::string text;
    for (const TDecidedName &name : names)
        text += Record(name, format_) + "\n";
    return Put(text);
}

bool TRecordWriter::Put(const std::string &text)
{
    // Cleared first, so that a value left by an earlier call is not taken for this failure. EIO
    // stands in below when errno stayed 0, since an error_ of 0 means that nothing failed.
    errno = 0;
    std::fwrite(text.data(), 1, text.size(), out_);
    if (std::fflush(out_) == 0 && !std::ferror(out_)) {
        // Counted only after a good flush, so a failed batch adds nothing even if part of it
        // reached the file.
        written_ += static_cast<int64_t>(text.size());
        return true;
    }
    error_ = errno != 0 ? errno : EIO;
    return false;
}

std::string TRecordWriter::Record(const TDecidedName &name, CliOptions::Format format)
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
    // "中文.org (xn--fiq228c.org)  free", "example.com  unknown  (连接超时)"
    enum { kName = 0, kVerdict = 2, kReason = 3 }; // positions in RecordFormat::kFields
    std::string line = IdnDisplayName(values[kName]) + "  " + values[kVerdict];
    if (!values[kReason].empty())
        line += "  (" + values[kReason] + ")";
    return EscapeControls(line, true);
}
