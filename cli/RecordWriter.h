#pragma once

#include "CliOptions.h"
#include "engine/ResultStore.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Writes each decided name as one record, a batch at a time and flushed at
// once, so that memory stays flat, a reader sees every name as soon as it
// is filed, and a state written after the batch never counts a name whose
// record is still in a buffer. Once a write fails nothing more is written:
// the records after it would leave a gap.
class TRecordWriter {
public:
    TRecordWriter(std::FILE *out, CliOptions::Format format);

    // The CSV header line, where the format has one and the output holds
    // nothing yet (a file that has records has its header). False when it
    // could not be written and flushed (Error).
    bool Begin(bool outputHasContent);
    // False when the records could not be written and flushed (Error).
    bool Write(const std::vector<TDecidedName> &names);
    // The errno value of the failed write, 0 while none failed.
    int Error() const { return error_; }
    // The bytes written and flushed so far.
    int64_t Written() const { return written_; }

    // The record as text, without the line end (for tests and the writer).
    static std::string Record(const TDecidedName &name, CliOptions::Format format);

private:
    bool Put(const std::string &text);

    std::FILE *out_;
    CliOptions::Format format_;
    int error_ = 0;
    int64_t written_ = 0;
};
