// Fuzz target: any bytes as a zone index file. One that opens must answer
// look-ups without reading outside the file.
#include "checkers/ZoneIndex.h"

#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <fstream>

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
    static constexpr std::string_view kLabels[] = {"", "a", "example", "google", "xn--caf-dma", "0123456789"};
    bool found[std::size(kLabels)];
    index->ContainsEach(kLabels, std::size(kLabels), found);
    for (const std::string_view label : kLabels)
        index->Contains(label);
    return 0;
}
