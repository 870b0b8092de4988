// Fuzz target: any bytes as a zone file, line by line through the parser,
// then imported as a whole: every label the parser picked out must be found
// in the index the import wrote. An import goes through hundreds of files,
// so only every 16th input with labels in it is imported.
#include "zone/ZoneImport.h"
#include "zone/ZoneIndex.h"
#include "zone/ZoneParser.h"

#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <set>
#include <stdexcept>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    for (const char *ext : {"com", "com.cn"}) {
        TZoneParser parser(ext);
        std::vector<std::string> found;
        size_t start = 0;
        while (start <= text.size()) {
            const size_t end = text.find('\n', start);
            const std::string_view line = text.substr(start, end == std::string_view::npos ? end : end - start);
            parser.Line(line, found);
            if (end == std::string_view::npos)
                break;
            start = end + 1;
        }
        parser.Finish(found);
        const std::set<std::string> labels(found.begin(), found.end());
        static uint64_t withLabels = 0;
        if (labels.empty() || withLabels++ % 16 != 0)
            continue;

        static QTemporaryDir dir;
        const QString zone = dir.filePath(QStringLiteral("fuzz.zone"));
        std::ofstream(zone.toStdString(), std::ios::binary | std::ios::trunc).write(text.data(), std::ssize(text));
        std::unique_ptr<TZoneIndex> index;
        try {
            index = TZoneIndex::Open(ImportZoneFile(zone, ext, dir.filePath(QStringLiteral("zones"))).indexPath);
        } catch (const std::runtime_error &) {
            return 0; // a zone the import refuses as a whole
        }
        if (!index)
            std::abort();
        for (const std::string &label : labels) {
            if (!index->Contains(label))
                std::abort();
        }
    }
    return 0;
}
