// Fuzz target: any bytes as a zone index file. One that opens must answer
// look-ups without reading outside the file.
#include "zone/ZoneIndex.h"

#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fuzz.zoneidx"));
    std::ofstream(path.toStdString(), std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char *>(data), static_cast<std::streamsize>(size));
    const std::unique_ptr<TZoneIndex> index = TZoneIndex::Open(path);
    if (!index)
        return 0;
    index->Ext();
    // Every one- and two-letter label: a look-up in nearly every bucket of a small index.
    static const std::vector<std::string> labels = [] {
        static constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyz0123456789-";
        std::vector<std::string> all;
        for (const char first : kLetters) {
            all.emplace_back(1, first);
            for (const char second : kLetters)
                all.push_back(std::string{first, second});
        }
        return all;
    }();
    for (const std::string &label : labels)
        index->Contains(label);
    const std::string_view some[] = {labels[0], labels[1], labels[2], labels[3]};
    bool found[std::size(some)];
    index->ContainsEach(some, std::size(some), found);
    return 0;
}
