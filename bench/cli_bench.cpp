// domscout-cli over a large dictionary against the loopback fake whois
// server: its rate beside the window's engine (the same run in this
// process), its peak memory at N/10 and N names (flat: records stream out),
// and what keeping the run's state costs (the same run with --state none).
// Each measurement is repeated and given as its median and its spread
// (min to max): the machine is shared and its speed varies from run to run.
// Only the loopback server is asked: whois only, no zone files, no RDAP
// bootstrap.
//
//   bench_cli [names, default 1000000] [repeats, default 5]
#include "FakeServers.h"
#include "ScriptedResolver.h"
#include "engine/DataModule.h"
#include "engine/RouteProofs.h"
#include "engine/SearchControl.h"
#include "settings/AtomicFile.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kWorkers = 20;

struct Figures {
    double seconds = 0;
    double peakMegabytes = 0;
};

// Median and spread of one figure over the repeats.
struct Spread {
    double median = 0;
    double min = 0;
    double max = 0;
};

Spread SpreadOf(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    const double median = n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    return {median, values.front(), values.back()};
}

// A label of the bench (w and seven digits) is free when it ends in 7; the
// registry's own name (the registered canary) is taken, and any other label,
// such as the free canary's long random one, is free.
std::string Answer(const std::string &query)
{
    const size_t dot = query.find('.');
    const std::string label = query.substr(0, dot);
    const bool benchLabel = label.size() == 8 && label[0] == 'w';
    const bool free = benchLabel ? label.back() == '7' : query != RegisteredCanaryName("cn");
    return free ? std::string("no matching record") : RegisteredAnswer(query);
}

void WriteDictionary(const QString &path, int names)
{
    std::string text;
    text.reserve(static_cast<size_t>(names) * 9);
    for (int i = 0; i < names; ++i)
        text += "w" + std::to_string(1000000 + i) + "\n";
    WriteFileAtomically(path, text);
}

void WriteTable(const QTemporaryDir &dir, const FakeWhoisServer &server)
{
    WriteFileAtomically(dir.filePath(QStringLiteral("whois.ini")),
        "[cn]\r\ncount=1\r\nwhois_0=" + server.Address() + "\r\ntoken_0=no matching record\r\nrdap=none\r\n");
    WriteFileAtomically(dir.filePath(QStringLiteral("domscout.ini")),
        "[Application]\r\nThreadCount=" + std::to_string(kWorkers) + "\r\n");
}

// The command line as a child process, records to /dev/null.
Figures RunCli(const QTemporaryDir &dir, const QString &dictionary, bool keepState)
{
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        const std::string data = dir.path().toStdString();
        const std::string dict = dictionary.toStdString();
        if (keepState)
            ::execl(DOMSCOUT_CLI_BINARY, "domscout-cli", "--data-dir", data.c_str(), "--dict", dict.c_str(), "--ext",
                "cn", "--method", "whois", "--no-zone", "--quiet", "--format", "jsonl", static_cast<char *>(nullptr));
        else
            ::execl(DOMSCOUT_CLI_BINARY, "domscout-cli", "--data-dir", data.c_str(), "--dict", dict.c_str(), "--ext",
                "cn", "--method", "whois", "--no-zone", "--quiet", "--format", "jsonl", "--state", "none",
                static_cast<char *>(nullptr));
        std::_Exit(127);
    }
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    Figures figures;
    figures.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    figures.peakMegabytes = usage.ru_maxrss / 1024.0;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        std::fprintf(stderr, "domscout-cli failed (status %d)\n", status);
    return figures;
}

// The same run through the window's engine in this process.
double RunEngine(const QTemporaryDir &dir, const QString &dictionary)
{
    TDM_Common dm(dir.path());
    dm.SetResolver(std::make_shared<ScriptedResolver>());
    dm.SetRdapBootstrap({});
    TSearchControl control(dm);
    bool ended = false;
    QObject::connect(&control, &TSearchControl::RunEnded, [&] { ended = true; });
    RunConfig config;
    config.mode = RunMode::Dictionary;
    config.dictionaryPath = dictionary;
    config.extensions = {"cn"};
    config.method = CheckMethod::Whois;
    config.zonePrefilter = false;
    dm.ApplySettings(config);
    const auto start = std::chrono::steady_clock::now();
    control.StartSearch(config);
    while (!ended)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int names = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const int repeats = std::max(1, argc > 2 ? std::atoi(argv[2]) : 5);
    FakeWhoisServer server(Answer, 64);
    QTemporaryDir dir;
    qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toUtf8());
    WriteTable(dir, server);
    const QString small = dir.filePath(QStringLiteral("small.txt"));
    const QString large = dir.filePath(QStringLiteral("large.txt"));
    WriteDictionary(small, names / 10);
    WriteDictionary(large, names);

    std::vector<double> cliRates, engineRates, rateRatios, tenthPeaks, wholePeaks, withState, withoutState, overheads;
    for (int repeat = 0; repeat < repeats; ++repeat) {
        const Figures tenth = RunCli(dir, small, true);
        const Figures whole = RunCli(dir, large, true);
        const Figures stateless = RunCli(dir, large, false);
        const double engineSeconds = RunEngine(dir, large);
        cliRates.push_back(names / whole.seconds);
        engineRates.push_back(names / engineSeconds);
        rateRatios.push_back(engineSeconds / whole.seconds);
        tenthPeaks.push_back(tenth.peakMegabytes);
        wholePeaks.push_back(whole.peakMegabytes);
        withState.push_back(whole.seconds);
        withoutState.push_back(stateless.seconds);
        overheads.push_back((whole.seconds / stateless.seconds - 1) * 100);
        std::fprintf(stderr, "repeat %d of %d done\n", repeat + 1, repeats);
    }
    const Spread cli = SpreadOf(cliRates);
    const Spread engine = SpreadOf(engineRates);
    const Spread ratio = SpreadOf(rateRatios);
    std::printf("%d names, %d workers, %d repeats; each figure: median (min to max)\n", names, kWorkers, repeats);
    std::printf(
        "CLI %.0f (%.0f to %.0f) names/s; reference, the window's engine on the same run: %.0f (%.0f to %.0f) "
        "names/s; ratio %.2f (%.2f to %.2f) (goal: the same rate within noise, a median ratio of at least 0.9: %s)\n",
        cli.median, cli.min, cli.max, engine.median, engine.min, engine.max, ratio.median, ratio.min, ratio.max,
        ratio.median >= 0.9 ? "met" : "MISSED");
    const Spread tenthPeak = SpreadOf(tenthPeaks);
    const Spread wholePeak = SpreadOf(wholePeaks);
    std::printf(
        "CLI peak memory: %.0f (%.0f to %.0f) MB at %d names, %.0f (%.0f to %.0f) MB at %d names (goal < 100 MB, "
        "not growing: %s)\n",
        tenthPeak.median, tenthPeak.min, tenthPeak.max, names / 10, wholePeak.median, wholePeak.min, wholePeak.max,
        names, wholePeak.median < 100 && wholePeak.median < tenthPeak.median * 1.25 ? "met" : "MISSED");
    const Spread with = SpreadOf(withState);
    const Spread without = SpreadOf(withoutState);
    const Spread overhead = SpreadOf(overheads);
    std::printf(
        "keeping the state: %.1f (%.1f to %.1f) s with; reference, --state none: %.1f (%.1f to %.1f) s; overhead "
        "%.1f (%.1f to %.1f) %% (goal < 2 %%: %s)\n",
        with.median, with.min, with.max, without.median, without.min, without.max, overhead.median, overhead.min,
        overhead.max, overhead.median < 2 ? "met" : "MISSED");
    return 0;
}
