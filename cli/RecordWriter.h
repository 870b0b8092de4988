#pragma once

#include "CliOptions.h"
#include "engine/ResultStore.h"

#include <cstdio>
#include <string>
#include <vector>

// Writes each decided name as one record, a batch at a time and flushed at
// once, so that memory stays flat, a reader sees every name as soon as it
// is filed, and a state written after the batch never counts a name whose
// record is still in a buffer.
class TRecordWriter {
public:
    TRecordWriter(std::FILE *out, CliOptions::Format format);

    // The CSV header line, where the format has one.
    void Begin();
    void Write(const std::vector<TCheckedName> &names);

    // The record as text, without the line end (for tests and the writer).
    static std::string Record(const TCheckedName &name, CliOptions::Format format);

private:
    std::FILE *out_;
    CliOptions::Format format_;
};
