// Verdicts against throttling registries, with the program's default
// settings and nothing beyond loopback (no RDAP, no com or net, so no web
// report).
//
// Ten extensions, each on its own fake registry that allows 20 queries a
// second and answers a throttle text beyond that. Three registry behaviours
// after repeated excess: silent (empty answers for 2 s); refusing every
// connection for 10 s with a throttle text the built-in phrases know; the
// same with a throttle text in no list. Goal for each: correct verdicts per
// second at least 0.9 of the 200/s the registries allow in all, no wrong
// verdict, no name lost. For contrast, the silent registries asked the way
// domscout asked before an undecided name had a list of its own.
//
// A penalty box: one registry that allows 5 queries a second and refuses
// every connection for 10 s after 5 throttled ones, 300 names with 20
// workers. Goal: correct verdicts per second at least 0.8 of the 5/s
// allowed, no name undecided, wrong or lost.
//
// A registry that throttles every query, 100 names: the run ends within
// the down bound (60 s, a tenth more for the last probe), every name
// undecided "throttled", none wrong or lost.
//
//   bench_throttle [names per extension, default 1000] [box|throttling|ten: that part alone]
#include "FakeServers.h"
#include "ScriptedResolver.h"
#include "checkers/WhoisClient.h"
#include "engine/DataModule.h"
#include "engine/RegistryWaits.h"
#include "engine/RouteProofs.h"
#include "engine/SearchControl.h"
#include "settings/AtomicFile.h"
#include "settings/RunDefaults.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

namespace {

constexpr double kPerSecond = 20;
const char *const kExtensions[] = {"org", "info", "biz", "cn", "me", "cc", "tv", "ws", "ca", "se"};

// A label of the bench is free when it ends in 7; the registry's own name
// (the registered canary) is taken, and any other label, such as a canary's
// long random one, is free.
bool IsFree(const std::string &name)
{
    const size_t dot = name.find('.');
    if (dot != std::string::npos && name == RegisteredCanaryName(name.substr(dot + 1)))
        return false;
    const std::string label = name.substr(0, dot);
    if (label.size() == 7 && label[0] == 'n')
        return label.back() == '7';
    return true;
}

struct Tally {
    std::map<std::string, int64_t> reasons; // of the undecided names
    int64_t correct = 0;
    int64_t wrong = 0;
    int64_t unknown = 0;
    int64_t lost = 0;
    int64_t twice = 0;
    int64_t freeNames = 0;
    int64_t freeFound = 0;
    size_t throttled = 0;
    double seconds = 0;

    void Count(const std::string &domainName, Verdict verdict, ReasonCode reason, std::set<std::string> &seen)
    {
        if (verdict == Verdict::Unknown)
            ++reasons[std::string(ReasonCodeName(reason))];
        twice += seen.insert(domainName).second ? 0 : 1;
        freeNames += IsFree(domainName) ? 1 : 0;
        freeFound += IsFree(domainName) && verdict == Verdict::Free ? 1 : 0;
        if (verdict == Verdict::Unknown)
            ++unknown;
        else if ((verdict == Verdict::Free) == IsFree(domainName))
            ++correct;
        else
            ++wrong;
    }
};

std::vector<std::string> Labels(int names)
{
    std::vector<std::string> words;
    for (int i = 0; i < names; ++i)
        words.push_back("n" + std::to_string(100000 + i));
    return words;
}

struct Variant {
    const char *name;
    RegistryBehaviour behaviour;
};

const Variant kVariants[] = {
    {"silent penalty", {RegistryBehaviour::Penalty::Silent, 2000, 20, kListedThrottleText}},
    {"refusing penalty, listed throttle text", {RegistryBehaviour::Penalty::Refusing, 10000, 20, kListedThrottleText}},
    {"refusing penalty, unlisted throttle text",
        {RegistryBehaviour::Penalty::Refusing, 10000, 20, kUnlistedThrottleText}},
};

std::vector<std::unique_ptr<FakeRegistry>> Registries(const RegistryBehaviour &behaviour)
{
    std::vector<std::unique_ptr<FakeRegistry>> registries;
    for (size_t i = 0; i < std::size(kExtensions); ++i)
        registries.push_back(std::make_unique<FakeRegistry>(kPerSecond, IsFree, behaviour));
    return registries;
}

double Since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The engine as it runs, with its default settings and built-in throttle
// phrases: registry budgets and health, canaries, retries. Each extension
// is asked at the address beside it; `workers` 0: as the settings say.
Tally RunEngine(int names, const std::vector<std::pair<std::string, std::string>> &registries, int workers = 0)
{
    std::string whoisIni;
    for (const auto &[ext, address] : registries) {
        whoisIni += "[" + ext + "]\r\ncount=1\r\nwhois_0=" + address + "\r\ntoken_0=NOT FOUND\r\nrdap=none\r\n\r\n";
    }
    QTemporaryDir dir;
    qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toUtf8());
    WriteFileAtomically(dir.filePath(QStringLiteral("whois.ini")), whoisIni);
    TDM_Common dm(dir.path());
    dm.SetResolver(std::make_shared<ScriptedResolver>());
    RunConfig config;
    config.mode = RunMode::WordList;
    config.wordList = Labels(names);
    config.extensions.clear();
    for (const auto &[ext, address] : registries)
        config.extensions.push_back(ext);
    dm.ApplySettings(config);
    if (workers > 0)
        config.workers = workers;
    dm.Results().SetKeepRows(false);

    Tally tally;
    std::set<std::string> seen;
    QObject::connect(&dm.Results(), &TResultStore::Batch, [&](const std::vector<TDecidedName> &batch) {
        for (const TDecidedName &name : batch)
            tally.Count(name.domainName, name.verdict, name.reasonCode, seen);
    });
    TSearchControl control(dm);
    bool ended = false;
    QObject::connect(&control, &TSearchControl::RunEnded, [&] { ended = true; });
    const auto start = std::chrono::steady_clock::now();
    control.StartSearch(config);
    QTimer timeline; // to stderr: how the rate holds up over the run
    QObject::connect(&timeline, &QTimer::timeout, [&] {
        std::string paces;
        for (const TRegistryReport &report : control.Registries())
            paces += " " + RegistryPaceText(report.gapMs) + " " + RegistryStateName(report.state);
        std::fprintf(stderr, "%5.0f s: %lld decided;%s\n", Since(start), static_cast<long long>(seen.size()),
            registries.size() <= 2 ? paces.c_str() : "");
    });
    timeline.start(5000);
    while (!ended)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents); // blocks until there is work
    tally.seconds = Since(start);
    tally.lost
        = static_cast<int64_t>(names) * static_cast<int64_t>(registries.size()) - static_cast<int64_t>(seen.size());
    return tally;
}

Tally RunEngineOnTen(int names, const RegistryBehaviour &behaviour)
{
    const std::vector<std::unique_ptr<FakeRegistry>> registries = Registries(behaviour);
    std::vector<std::pair<std::string, std::string>> addresses;
    for (size_t i = 0; i < std::size(kExtensions); ++i)
        addresses.emplace_back(kExtensions[i], registries[i]->Address());
    Tally tally = RunEngine(names, addresses);
    for (const auto &registry : registries)
        tally.throttled += registry->Throttled();
    return tally;
}

// How domscout checked before a failure had a verdict of its own: as many
// workers, no budgets, one try, and every answer without the free phrase
// (a throttle text, an empty answer) filed as taken.
Tally RunOldEngine(int names)
{
    const std::vector<std::unique_ptr<FakeRegistry>> registries = Registries(kVariants[0].behaviour);
    const std::vector<std::string> labels = Labels(names);
    const size_t total = labels.size() * std::size(kExtensions);
    std::atomic<size_t> next{0};
    std::mutex lock;
    std::set<std::string> seen;
    Tally tally;
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> threads;
    for (int t = 0; t < 40; ++t) {
        threads.emplace_back([&] {
            for (size_t job = next++; job < total; job = next++) {
                const size_t lane = job % std::size(kExtensions);
                const std::string name = labels[job / std::size(kExtensions)] + "." + kExtensions[lane];
                TWhoisClient client;
                client.Host = "127.0.0.1";
                client.Port = registries[lane]->Port();
                std::string answer;
                client.Query(name, answer);
                const Verdict verdict = answer.find("NOT FOUND") != std::string::npos ? Verdict::Free : Verdict::Taken;
                std::lock_guard guard(lock);
                tally.Count(name, verdict, ReasonCode::None, seen);
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    tally.seconds = Since(start);
    tally.lost = static_cast<int64_t>(total) - static_cast<int64_t>(seen.size());
    for (const auto &registry : registries)
        tally.throttled += registry->Throttled();
    return tally;
}

constexpr double kAllowed = kPerSecond * static_cast<double>(std::size(kExtensions));

std::string ReasonsText(const Tally &tally)
{
    std::string text;
    for (const auto &[reason, count] : tally.reasons)
        text += (text.empty() ? "" : ", ") + reason + " " + std::to_string(count);
    return text.empty() ? "none" : text;
}

void Print(const char *what, const Tally &tally, double allowed = kAllowed)
{
    const double ratio = tally.correct / tally.seconds / allowed;
    std::printf("%s: %.1f s, %lld correct, %lld wrong, %lld undecided, %lld lost, %lld twice, %zu throttled answers; "
                "free names found %lld of %lld; correct verdicts %.0f/s of the %.0f/s allowed: ratio %.2f\n",
        what, tally.seconds, static_cast<long long>(tally.correct), static_cast<long long>(tally.wrong),
        static_cast<long long>(tally.unknown), static_cast<long long>(tally.lost), static_cast<long long>(tally.twice),
        tally.throttled, static_cast<long long>(tally.freeFound), static_cast<long long>(tally.freeNames),
        tally.correct / tally.seconds, allowed, ratio);
    std::printf("  undecided by reason: %s\n", ReasonsText(tally).c_str());
}

void PrintGoal(const char *what, const Tally &tally)
{
    const double ratio = tally.correct / tally.seconds / kAllowed;
    const bool met = ratio >= 0.9 && tally.wrong == 0 && tally.lost == 0 && tally.twice == 0;
    std::printf("  goal (%s): ratio %.2f >= 0.90, wrong %lld = 0, lost %lld = 0, twice %lld = 0: %s\n", what, ratio,
        static_cast<long long>(tally.wrong), static_cast<long long>(tally.lost), static_cast<long long>(tally.twice),
        met ? "met" : "MISSED");
}

} // namespace

// 5 queries a second; 5 throttled ones within a second shut it for 10 s.
void RunPenaltyBox()
{
    constexpr double kBoxPerSecond = 5;
    constexpr int kBoxNames = 300;
    std::fprintf(stderr, "penalty box\n");
    FakeRegistry box(kBoxPerSecond, IsFree, {RegistryBehaviour::Penalty::Refusing, 10000, 5, kListedThrottleText});
    Tally tally = RunEngine(kBoxNames, {{"org", box.Address()}}, 20);
    tally.throttled = box.Throttled();
    Print("penalty box (5/s, 10 s after 5 excess), 300 names, 20 workers", tally, kBoxPerSecond);
    const double ratio = tally.correct / tally.seconds / kBoxPerSecond;
    const bool met = ratio >= 0.8 && tally.unknown == 0 && tally.wrong == 0 && tally.lost == 0 && tally.twice == 0;
    std::printf("  goal (penalty box): ratio %.2f >= 0.80, undecided %lld = 0, wrong %lld = 0, lost %lld = 0: %s; "
                "%zu connections refused\n",
        ratio, static_cast<long long>(tally.unknown), static_cast<long long>(tally.wrong),
        static_cast<long long>(tally.lost), met ? "met" : "MISSED", box.Refused());
}

// Every query throttled, with a text the built-in phrases know.
void RunAlwaysThrottling()
{
    constexpr int kNames = 100;
    constexpr double kBoundSeconds = RunDefaults::kDownBoundSeconds;
    std::fprintf(stderr, "always throttling\n");
    FakeWhoisServer registry([](const std::string &) { return std::string(kListedThrottleText); });
    Tally tally = RunEngine(kNames, {{"org", registry.Address()}});
    tally.throttled = registry.QueryCount(); // every answer a throttle
    Print("always throttling, 100 names", tally, 1);
    const bool met = tally.seconds <= kBoundSeconds * 1.1 && tally.wrong == 0 && tally.lost == 0 && tally.twice == 0
        && tally.reasons == std::map<std::string, int64_t>{{"throttled", kNames}};
    std::printf(
        "  goal (always throttling): ended in %.1f s <= %.0f s, all %d undecided \"throttled\", wrong %lld = 0, "
        "lost %lld = 0: %s; %zu queries\n",
        tally.seconds, kBoundSeconds * 1.1, kNames, static_cast<long long>(tally.wrong),
        static_cast<long long>(tally.lost), met ? "met" : "MISSED", registry.QueryCount());
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int names = argc > 1 ? std::atoi(argv[1]) : 1000;
    const std::string only = argc > 2 ? argv[2] : "";
    if (only.empty() || only == "box")
        RunPenaltyBox();
    std::fflush(stdout);
    if (only.empty() || only == "throttling")
        RunAlwaysThrottling();
    std::fflush(stdout);
    if (!only.empty() && only != "ten")
        return 0;
    for (const Variant &variant : kVariants) {
        std::fprintf(stderr, "%s\n", variant.name);
        const Tally engine = RunEngineOnTen(names, variant.behaviour);
        Print(variant.name, engine);
        PrintGoal(variant.name, engine);
        std::fflush(stdout);
    }
    Print("old engine (no third verdict), silent penalty", RunOldEngine(names));
    return 0;
}
