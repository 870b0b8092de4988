#pragma once

#include <QString>

#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

// The files of an update, gathered beside the program before any of them
// replaces the one in use: either every file is replaced or none is.
//
// Staged files live in a hidden folder inside the target folder (so every
// replace is a rename within one file system), which goes away with the
// object whatever happened.
class TUpdateStaging {
public:
    // Throws std::runtime_error when the staging folder cannot be made.
    explicit TUpdateStaging(QString targetFolder);
    ~TUpdateStaging();
    TUpdateStaging(const TUpdateStaging &) = delete;
    TUpdateStaging &operator=(const TUpdateStaging &) = delete;

    // Keeps a verified file for the commit. Throws std::runtime_error naming it.
    void Add(const std::string &name, std::string_view bytes);

    // Replaces every staged file's target at once, each by an atomic rename.
    // A replaced file keeps its permission bits; a new file is not
    // executable. When one step fails, the files already replaced are put
    // back and std::runtime_error names the file and the reason.
    void Commit();

    // The name a listed file is installed under: a trailing ".zip" (any
    // case) is dropped, as update listings name their files that way.
    static std::string InstalledName(const std::string &listedName);

private:
    struct Staged {
        std::string name; // as installed
        QString stagedPath;
        QString targetPath;
        QString backupPath;
        bool targetExisted = false;
        mode_t mode = 0644;
    };
    void RollBack(size_t replaced);

    QString targetFolder_;
    QString stagingFolder_;
    std::vector<Staged> files_;
};
