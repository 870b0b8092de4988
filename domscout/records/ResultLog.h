#pragma once

#include "records/DecidedName.h"

#include <QString>

#include <cstdint>
#include <cstdio>
#include <vector>

inline constexpr int64_t kMostResultLogBytes = 4LL << 30;

// The records of the window's run, appended (one JSON object a line, as
// the command line writes them) as they are filed and flushed at once, so
// that a run going on after a crash restores its lists from here.
class TResultLog {
public:
    TResultLog() = default;
    TResultLog(const TResultLog &) = delete;
    TResultLog &operator=(const TResultLog &) = delete;
    ~TResultLog();

    // Starts a log at `path`, empty or after what it holds (never through
    // a symbolic link). False when the file cannot be opened (Error).
    bool Open(const QString &path, bool keepRecords);
    // False when the records could not be written and flushed, or the log
    // could not be opened (Error): the log is closed then.
    bool Append(const std::vector<TDecidedName> &names);
    // The errno value of the last failure, 0 when none.
    int Error() const { return error_; }
    const QString &Path() const { return path_; }
    void Close();
    // Closes and deletes the file: the run it served is over.
    void Remove();

    // The records of a log; for a name recorded more than once the last
    // one, in the order the names first came. Cut or broken lines are
    // passed over; a log that is a link, no regular file or larger than
    // kMostResultLogBytes gives none.
    static std::vector<TDecidedName> Read(const QString &path);

private:
    std::FILE *file_ = nullptr;
    QString path_;
    int error_ = 0;
};
