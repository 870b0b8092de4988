// Verdicts against throttling registries: ten extensions, each on its own
// fake registry that allows 20 queries a second, answers a real throttle
// text beyond that and goes silent after repeated excess. Goal: correct
// verdicts per second at least 0.9 of the 200/s the registries allow in
// all, no wrong verdict, no name lost.
//
//   bench_throttle [names per extension, default 5000]
#include "FakeServers.h"
#include "engine/SearchControl.h"
#include "engine/pDM_Common.h"
#include "settings/AtomicFile.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>

namespace {

constexpr double kPerSecond = 20;
const char *const kExtensions[] = {"org", "info", "biz", "cn", "me", "cc", "tv", "ws", "ca", "se"};

bool IsFree(const std::string &name)
{
    const size_t dot = name.find('.');
    return dot != std::string::npos && dot > 0 && name[dot - 1] == '7';
}

class NoResolver : public TResolver {
public:
    std::optional<std::string> LookupIPv4(const std::string &) override { return std::nullopt; }
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int names = argc > 1 ? std::atoi(argv[1]) : 5000;
    std::vector<std::unique_ptr<FakeRegistry>> registries;
    std::string whoisIni;
    for (const char *ext : kExtensions) {
        registries.push_back(std::make_unique<FakeRegistry>(kPerSecond, IsFree));
        whoisIni += std::string("[") + ext + "]\r\ncount=1\r\nwhois_0=" + registries.back()->Address()
            + "\r\ntoken_0=NOT FOUND\r\nthrottle_0=limit exceeded\r\n\r\n";
    }
    QTemporaryDir dir;
    qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toUtf8());
    WriteFileAtomically(dir.filePath(QStringLiteral("whois.ini")), whoisIni);
    WriteFileAtomically(dir.filePath(QStringLiteral("domscout.ini")),
        "[Application]\r\nThreadCount=40\r\nMaxTries=20\r\nRetryDelayMs=500\r\n");
    TDM_Common dm(dir.path());
    dm.SetResolver(std::make_shared<NoResolver>());
    std::vector<std::string> words;
    for (int i = 0; i < names; ++i)
        words.push_back("n" + std::to_string(100000 + i));
    RunConfig config;
    config.mode = RunMode::WordList;
    config.wordList = words;
    config.extensions.assign(std::begin(kExtensions), std::end(kExtensions));
    dm.ApplySettings(config);
    dm.Results().SetKeepRows(false);

    int64_t correct = 0;
    int64_t wrong = 0;
    int64_t unknown = 0;
    std::set<std::string> seen;
    int64_t twice = 0;
    QObject::connect(&dm.Results(), &TResultStore::Batch, [&](const std::vector<TCheckedName> &batch) {
        for (const TCheckedName &name : batch) {
            twice += seen.insert(name.domainName).second ? 0 : 1;
            if (name.verdict == Verdict::Unknown)
                ++unknown;
            else if ((name.verdict == Verdict::Free) == IsFree(name.domainName))
                ++correct;
            else
                ++wrong;
        }
    });
    TSearchControl control(dm);
    bool ended = false;
    QObject::connect(&control, &TSearchControl::RunEnded, [&] { ended = true; });
    const auto start = std::chrono::steady_clock::now();
    control.StartSearch(config);
    while (!ended)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents); // blocks until there is work
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const int64_t expected = static_cast<int64_t>(names) * static_cast<int64_t>(std::size(kExtensions));
    const int64_t lost = expected - static_cast<int64_t>(seen.size());
    size_t throttled = 0;
    for (const auto &registry : registries)
        throttled += registry->Throttled();
    const double rate = correct / seconds;
    const double allowed = kPerSecond * static_cast<double>(std::size(kExtensions));
    std::printf("%lld names in %.1f s: %lld correct, %lld wrong, %lld undecided, %lld lost, %lld twice; "
                "%zu throttled answers\n",
        static_cast<long long>(expected), seconds, static_cast<long long>(correct), static_cast<long long>(wrong),
        static_cast<long long>(unknown), static_cast<long long>(lost), static_cast<long long>(twice), throttled);
    std::printf("correct verdicts %.0f/s of the %.0f/s allowed: ratio %.2f (goal >= 0.90: %s); wrong %s, lost %s\n",
        rate, allowed, rate / allowed, rate / allowed >= 0.9 ? "met" : "MISSED", wrong == 0 ? "0 (met)" : "MISSED",
        lost == 0 && twice == 0 ? "0 (met)" : "MISSED");
    return 0;
}
