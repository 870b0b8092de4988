#pragma once

#include "CliOptions.h"
#include "engine/ResultStore.h"

#include <cstdio>
#include <string>

// Writes each decided name as one record, flushed at once, so that memory
// stays flat and a reader sees every name as soon as it is decided.
class TRecordWriter {
public:
    TRecordWriter(std::FILE *out, CliOptions::Format format);

    // The CSV header line, where the format has one.
    void Begin();
    void Write(const TCheckedName &name);

    // The record as text, without the line end (for tests and the writer).
    static std::string Record(const TCheckedName &name, CliOptions::Format format);

private:
    std::FILE *out_;
    CliOptions::Format format_;
};
