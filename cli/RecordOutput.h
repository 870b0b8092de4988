#pragma once

#include "CliOptions.h"

#include <QString>

#include <cstdint>
#include <cstdio>
#include <string>
#include <unordered_set>

// The file a run's records go to (--output), opened as a run that can be
// resumed needs it: only a regular file, never through a symbolic link, its
// length known, so that the state can say how far the records had come and
// a resumed run can cut off what was written after that.
class TRecordOutputFile {
public:
    TRecordOutputFile() = default;
    TRecordOutputFile(const TRecordOutputFile &) = delete;
    TRecordOutputFile &operator=(const TRecordOutputFile &) = delete;
    ~TRecordOutputFile();

    // A new run: creates the file, or empties the one there. False with
    // `why` (a few words, UTF-8) when it cannot.
    bool Start(const QString &path, std::string &why);
    // A resumed run: the file cut back to `length`, as the state saw it,
    // to be appended to; `filed` gets the names ("label.ext") of the
    // records it keeps, in `format`. False with `why` when the file is
    // missing, shorter than that, or not a regular file.
    bool GoOn(const QString &path, int64_t length, CliOptions::Format format, std::unordered_set<std::string> &filed,
        std::string &why);

    std::FILE *File() const { return file_; }
    // Its length when opened (after the cut).
    int64_t Length() const { return length_; }

private:
    bool Open(const QString &path, int flags, std::string &why);

    std::FILE *file_ = nullptr;
    int64_t length_ = 0;
};

// The name ("label.ext", as the core holds it) a record line of `format`
// stands for; empty for a line that is no record (a CSV header).
std::string NameOfRecord(const std::string &line, CliOptions::Format format);
