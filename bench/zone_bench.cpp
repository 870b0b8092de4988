// Zone files: a generated zone of many names (realistic label lengths, two
// NS records a name, gzip-compressed as CZDS serves zones) is imported, its
// index is looked up from a dictionary, and a dictionary scan with the
// index is set against the same scan without it, against a throttling fake
// registry. Goals: import under 5 minutes and 500 MB peak memory, the
// index under 1 GB, at least 5 million look-ups a second on one core.
// Look-ups are set against a std::unordered_set<std::string> of the same
// labels, timed in the same run. The cold pass reads an index whose pages
// were dropped from the page cache (and checked to be gone); where they
// cannot be dropped it says that its figure is a warm one, and why. The
// reference set of a 50-million-name zone takes some GB of memory.
//
//   bench_zone [zone names, default 50000000] [dictionary names, default 1000000]
//              [registry queries/s, default 2000; 0: no scans]
#include "FakeServers.h"
#include "ScriptedResolver.h"
#include "engine/DataModule.h"
#include "engine/RouteProofs.h"
#include "engine/SearchControl.h"
#include "settings/AtomicFile.h"
#include "zone/ZoneImport.h"
#include "zone/ZoneIndex.h"
#include "zone/ZoneSet.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <random>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/vfs.h>
#include <unistd.h>
#include <unordered_set>
#include <zlib.h>

#include <cerrno>
#include <cstring>

namespace {

constexpr char kExt[] = "se"; // an open ccTLD zone; no web report to confirm free names

double Since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double PeakMegabytes()
{
    struct rusage usage { };
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

uint64_t Mix(uint64_t x)
{
    x += 0x9e3779b97f4a7c15ull;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    return x ^ (x >> 31);
}

// Label `i` of the zone (or, with another `space`, of names outside it):
// lengths peak at 7 to 12 with a tail to 40, letters mostly, some digits
// and hyphens, as in the big generic zones.
std::string Label(uint64_t i, uint64_t space = 0)
{
    static constexpr int kLengthWeights[] = {0, 0, 1, 8, 20, 32, 45, 60, 66, 66, 60, 52, 44, 36, 28, 22, 17, 13, 10, 8,
        6, 5, 4, 3, 3, 2, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    static const int kTotal = [] {
        int total = 0;
        for (const int weight : kLengthWeights)
            total += weight;
        return total;
    }();
    uint64_t state = Mix(i * 2 + space);
    int pick = static_cast<int>(state % static_cast<uint64_t>(kTotal));
    int length = 0;
    while (pick >= kLengthWeights[length])
        pick -= kLengthWeights[length++];
    std::string label;
    for (int at = 0; at < length; ++at) {
        state = Mix(state);
        const int roll = static_cast<int>(state % 100);
        if (roll < 2 && at > 0 && at + 1 < length && label.back() != '-')
            label += '-';
        else if (roll < 10)
            label += static_cast<char>('0' + state / 100 % 10);
        else
            label += static_cast<char>('a' + state / 100 % 26);
    }
    return label;
}

// How many pages of a file are in the page cache (mincore over a mapping
// of our own), of how many; -1 when it cannot be told.
std::pair<int64_t, int64_t> CachedPages(const QString &path, std::string &why)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0) {
        why = std::string("open: ") + std::strerror(errno);
        return {-1, 0};
    }
    const auto size = static_cast<size_t>(::lseek(fd, 0, SEEK_END));
    const size_t pageSize = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    const size_t pages = (size + pageSize - 1) / pageSize;
    void *map = size > 0 ? ::mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0) : MAP_FAILED;
    ::close(fd);
    if (map == MAP_FAILED) {
        why = std::string("mmap: ") + std::strerror(errno);
        return {-1, static_cast<int64_t>(pages)};
    }
    std::vector<unsigned char> resident(pages);
    int64_t cached = -1;
    if (::mincore(map, size, resident.data()) == 0)
        cached = std::count_if(resident.begin(), resident.end(), [](unsigned char page) { return page & 1; });
    else
        why = std::string("mincore: ") + std::strerror(errno);
    ::munmap(map, size);
    return {cached, static_cast<int64_t>(pages)};
}

// Writes the file out and drops its pages from the page cache. Empty when
// they are gone (at most 1 % left), else why the file is still cached.
std::string DropFromPageCache(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0)
        return std::string("open: ") + std::strerror(errno);
    std::string why;
    // Dirty pages are not dropped: they are written first.
    if (::fsync(fd) != 0)
        why = std::string("fsync: ") + std::strerror(errno);
    else if (const int error = ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED); error != 0)
        why = std::string("posix_fadvise: ") + std::strerror(error);
    struct statfs fileSystem { };
    const bool inMemory = ::fstatfs(fd, &fileSystem) == 0 && fileSystem.f_type == 0x01021994; // TMPFS_MAGIC
    ::close(fd);
    if (!why.empty())
        return why;
    const auto [cached, pages] = CachedPages(path, why);
    if (cached < 0)
        return why;
    if (cached * 100 > pages) {
        why = std::to_string(cached) + " of " + std::to_string(pages) + " pages stayed in the page cache";
        if (inMemory)
            why += " (the file lives on tmpfs, whose pages are the file itself)";
        else
            why += " (another process may have the file mapped)";
    }
    return why;
}

QString WriteZone(const QString &path, uint64_t names)
{
    gzFile zone = gzopen(QFile::encodeName(path).constData(), "wb6");
    gzbuffer(zone, 1 << 20);
    std::string chunk
        = "$ORIGIN se.\n$TTL 86400\n@ IN SOA a.ns.se. hostmaster.nic.se. ( 2026121701 1800 900 864000 7200 )\n";
    for (uint64_t i = 0; i < names; ++i) {
        const std::string label = Label(i);
        const int host = static_cast<int>(Mix(i) % 5000);
        chunk += label + ".se. 86400 IN NS ns1.host" + std::to_string(host) + ".net.\n";
        chunk += label + ".se. 86400 IN NS ns2.host" + std::to_string(host) + ".net.\n";
        if (chunk.size() > (1 << 20)) {
            gzwrite(zone, chunk.data(), static_cast<unsigned>(chunk.size()));
            chunk.clear();
        }
    }
    gzwrite(zone, chunk.data(), static_cast<unsigned>(chunk.size()));
    gzclose(zone);
    return path;
}

// One scan of the dictionary through the engine; seconds, and wrong verdicts.
std::pair<double, int64_t> Scan(const QString &dictionary, int64_t names, const QString &zoneFolder, bool useZone,
    double perSecond, const TZoneIndex &index)
{
    const auto inZone = [&index](const std::string &name) { return index.Contains(name.substr(0, name.find('.'))); };
    // The registry's own name (the route's registered canary) is taken too.
    FakeRegistry registry(
        perSecond, [&inZone](const std::string &name) { return !inZone(name) && name != RegisteredCanaryName(kExt); });
    QTemporaryDir dir;
    WriteFileAtomically(dir.filePath(QStringLiteral("whois.ini")),
        std::string("[se]\r\ncount=1\r\nwhois_0=") + registry.Address()
            + "\r\ntoken_0=NOT FOUND\r\nthrottle_0=limit exceeded\r\nmethod=whois\r\n\r\n");
    WriteFileAtomically(dir.filePath(QStringLiteral("domscout.ini")),
        "[Application]\r\nThreadCount=40\r\nMaxTries=20\r\nRetryDelayMs=500\r\n");
    TDM_Common dm(dir.path());
    dm.SetResolver(std::make_shared<ScriptedResolver>());
    dm.SetRdapBootstrap({}); // loopback only: no RDAP service is known
    RunConfig config;
    config.mode = RunMode::Dictionary;
    config.dictionaryPath = dictionary;
    config.extensions = {kExt};
    config.method = CheckMethod::Whois;
    dm.ApplySettings(config);
    config.zoneFolder = zoneFolder;
    config.zonePrefilter = useZone;
    config.zoneMaxAgeDays = 3650;
    dm.Results().SetKeepRows(false);
    int64_t decided = 0;
    int64_t wrong = 0;
    QObject::connect(&dm.Results(), &TResultStore::Batch, [&](const std::vector<TDecidedName> &batch) {
        for (const TDecidedName &name : batch) {
            ++decided;
            wrong += name.verdict == Verdict::Unknown || (name.verdict == Verdict::Taken) != inZone(name.domainName);
        }
    });
    TSearchControl control(dm);
    bool ended = false;
    QObject::connect(&control, &TSearchControl::RunEnded, [&] { ended = true; });
    const auto start = std::chrono::steady_clock::now();
    control.StartSearch(config);
    while (!ended)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double seconds = Since(start);
    return {seconds, wrong + (names - decided)};
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const uint64_t zoneNames = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 50000000;
    const int64_t dictionaryNames = argc > 2 ? std::atoll(argv[2]) : 1000000;
    const double perSecond = argc > 3 ? std::atof(argv[3]) : 2000;
    QTemporaryDir dir;
    // BENCH_ZONE_KEEP=FOLDER keeps the index there and uses it on later runs
    // (no zone made, no import), to measure look-ups again.
    const QString kept = qEnvironmentVariable("BENCH_ZONE_KEEP");
    const QString zoneFolder = kept.isEmpty() ? dir.filePath(QStringLiteral("zones")) : kept;
    TZoneImportResult imported;
    imported.indexPath = ZoneIndexPath(zoneFolder, kExt);
    if (kept.isEmpty() || !QFileInfo::exists(imported.indexPath)) {
        auto start = std::chrono::steady_clock::now();
        const QString zone = WriteZone(dir.filePath(QStringLiteral("se.zone.gz")), zoneNames);
        std::printf("zone: %llu names, two NS lines each, %.0f MB gzip, made in %.0f s\n",
            static_cast<unsigned long long>(zoneNames), QFileInfo(zone).size() / 1048576.0, Since(start));
        std::fflush(stdout);

        const double rssBefore = PeakMegabytes();
        start = std::chrono::steady_clock::now();
        imported = ImportZoneFile(zone, kExt, zoneFolder);
        const double importSeconds = Since(start);
        const double importPeak = PeakMegabytes();
        const double indexMegabytes = QFileInfo(imported.indexPath).size() / 1048576.0;
        std::printf("import: %.1f s (goal < 300 s: %s), peak RSS %.0f MB (%.0f MB before; goal < 500 MB: %s), %lld "
                    "distinct names, index %.0f MB on disk (goal < 1024 MB: %s)\n",
            importSeconds, importSeconds < 300 ? "met" : "MISSED", importPeak, rssBefore,
            importPeak < 500 ? "met" : "MISSED", static_cast<long long>(imported.labels), indexMegabytes,
            indexMegabytes < 1024 ? "met" : "MISSED");
        std::fflush(stdout);
        QFile::remove(zone);
    }
    std::unique_ptr<TZoneIndex> index = TZoneIndex::Open(imported.indexPath);
    // The dictionary: 70 % names of the zone, 30 % names outside it, mixed.
    std::mt19937_64 random(42);
    std::vector<std::string> dictionary;
    for (int64_t i = 0; i < dictionaryNames; ++i) {
        if (i % 10 < 7) {
            dictionary.push_back(Label(random() % zoneNames));
        } else {
            std::string outside;
            for (uint64_t attempt = static_cast<uint64_t>(i);; attempt += static_cast<uint64_t>(dictionaryNames)) {
                outside = Label(attempt, 1);
                if (!outside.empty() && !index->Contains(outside))
                    break;
            }
            dictionary.push_back(outside);
        }
    }
    std::shuffle(dictionary.begin(), dictionary.end(), random);
    std::vector<std::string_view> views(dictionary.begin(), dictionary.end());
    std::unique_ptr<bool[]> hits(new bool[views.size()]);

    // Cold: the index closed, its pages dropped from the page cache, opened
    // again and read by the first look-ups.
    index.reset();
    const std::string warmBecause = DropFromPageCache(imported.indexPath);
    std::string why;
    const int64_t cachedBefore = CachedPages(imported.indexPath, why).first;
    index = TZoneIndex::Open(imported.indexPath);
    const size_t coldCount = std::min<size_t>(dictionary.size(), 100000);
    auto start = std::chrono::steady_clock::now();
    int64_t coldFound = 0;
    for (size_t i = 0; i < coldCount; ++i)
        coldFound += index->Contains(dictionary[i]);
    const double coldRate = static_cast<double>(coldCount) / Since(start);

    // Warm: look-ups on one core, one at a time and a dictionary's worth at once.
    int64_t found = 0;
    for (const std::string &label : dictionary)
        found += index->Contains(label);
    constexpr int kPasses = 5;
    start = std::chrono::steady_clock::now();
    for (int pass = 0; pass < kPasses; ++pass) {
        for (const std::string &label : dictionary)
            found += index->Contains(label);
    }
    const double singleRate = kPasses * static_cast<double>(dictionary.size()) / Since(start);
    start = std::chrono::steady_clock::now();
    int64_t foundEach = 0;
    for (int pass = 0; pass < kPasses; ++pass) {
        index->ContainsEach(views.data(), views.size(), hits.get());
        foundEach += std::count(hits.get(), hits.get() + views.size(), true);
    }
    const double indexRate = kPasses * static_cast<double>(dictionary.size()) / Since(start);

    // Reference, same run: the same labels in a std::unordered_set, one look-up at a time.
    int64_t referenceFound = 0;
    double referenceRate = 0;
    {
        std::unordered_set<std::string> labels;
        labels.reserve(zoneNames);
        for (uint64_t i = 0; i < zoneNames; ++i)
            labels.insert(Label(i));
        start = std::chrono::steady_clock::now();
        for (int pass = 0; pass < kPasses; ++pass) {
            for (const std::string &label : dictionary)
                referenceFound += static_cast<int64_t>(labels.count(label));
        }
        referenceRate = kPasses * static_cast<double>(dictionary.size()) / Since(start);
    }
    std::printf("reference, std::unordered_set<std::string> of the same labels: %.2f million look-ups/s, found %lld "
                "of %lld\n",
        referenceRate / 1e6, static_cast<long long>(referenceFound / kPasses),
        static_cast<long long>(dictionary.size()));
    std::printf("look-ups, a dictionary at once: %.2f million/s = %.2f x reference (goal >= 5 million/s: %s), found "
                "%lld\n",
        indexRate / 1e6, indexRate / referenceRate, indexRate >= 5e6 ? "met" : "MISSED",
        static_cast<long long>(foundEach / kPasses));
    std::printf("look-ups, one at a time: %.2f million/s = %.2f x reference (no goal), found %lld\n", singleRate / 1e6,
        singleRate / referenceRate, static_cast<long long>(found / (kPasses + 1)));
    if (warmBecause.empty())
        std::printf("look-ups, cold (the first %zu after the index's pages left the page cache: %lld of its pages "
                    "cached before): %.3f million/s = %.3f x the warm reference (no goal), found %lld\n",
            coldCount, static_cast<long long>(cachedBefore), coldRate / 1e6, coldRate / referenceRate,
            static_cast<long long>(coldFound));
    else
        std::printf("look-ups, cold pass IS WARM: the index's pages could not be dropped (%s); the first %zu: %.2f "
                    "million/s = %.2f x reference (no goal), found %lld\n",
            warmBecause.c_str(), coldCount, coldRate / 1e6, coldRate / referenceRate,
            static_cast<long long>(coldFound));
    std::fflush(stdout);

    if (perSecond <= 0)
        return 0; // no scans asked for
    // The whole scan, with the index and without it.
    std::string text;
    for (const std::string &label : dictionary)
        text += label + "\n";
    const QString dictionaryPath = dir.filePath(QStringLiteral("dictionary.txt"));
    WriteFileAtomically(dictionaryPath, text);
    const auto [withZone, wrongWith] = Scan(dictionaryPath, dictionaryNames, zoneFolder, true, perSecond, *index);
    std::printf("scan with the index: %.1f s, %lld wrong or missing\n", withZone, static_cast<long long>(wrongWith));
    std::fflush(stdout);
    const auto [without, wrongWithout] = Scan(dictionaryPath, dictionaryNames, zoneFolder, false, perSecond, *index);
    std::printf("scan without it (the reference): %.1f s, %lld wrong or missing; registry at %.0f queries/s: the index "
                "makes the scan %.2f times as fast (goal: faster, none wrong: %s)\n",
        without, static_cast<long long>(wrongWithout), perSecond, without / withZone,
        without > withZone && wrongWith == 0 ? "met" : "MISSED");
    return 0;
}
