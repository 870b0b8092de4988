// domscout-cli over a large dictionary against the loopback fake whois
// server: its rate beside the window's engine (the same run in this
// process), its peak memory at N/10 and N names (flat: records stream out),
// and what keeping the run's state costs (the same run with --state none).
//
//   bench_cli [names, default 1000000]
#include "FakeServers.h"
#include "ScriptedResolver.h"
#include "engine/SearchControl.h"
#include "engine/pDM_Common.h"
#include "settings/AtomicFile.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kWorkers = 20;

struct Figures {
    double seconds = 0;
    double peakMegabytes = 0;
};

std::string Answer(const std::string &query)
{
    return query[query.find('.') - 1] == '7' ? std::string("no matching record") : RegisteredAnswer(query);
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
                "cn", "--quiet", "--format", "jsonl", static_cast<char *>(nullptr));
        else
            ::execl(DOMSCOUT_CLI_BINARY, "domscout-cli", "--data-dir", data.c_str(), "--dict", dict.c_str(), "--ext",
                "cn", "--quiet", "--format", "jsonl", "--state", "none", static_cast<char *>(nullptr));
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
    FakeWhoisServer server(Answer, 64);
    QTemporaryDir dir;
    qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toUtf8());
    WriteTable(dir, server);
    const QString small = dir.filePath(QStringLiteral("small.txt"));
    const QString large = dir.filePath(QStringLiteral("large.txt"));
    WriteDictionary(small, names / 10);
    WriteDictionary(large, names);

    const Figures tenth = RunCli(dir, small, true);
    const Figures whole = RunCli(dir, large, true);
    const Figures stateless = RunCli(dir, large, false);
    const double engineSeconds = RunEngine(dir, large);
    const double cliRate = names / whole.seconds;
    const double engineRate = names / engineSeconds;
    std::printf("%d names, %d workers: CLI %.0f names/s, window engine %.0f names/s, ratio %.2f (goal: 1 within "
                "noise)\n",
        names, kWorkers, cliRate, engineRate, cliRate / engineRate);
    std::printf("CLI peak memory: %.0f MB at %d names, %.0f MB at %d names (goal < 100 MB, not growing: %s)\n",
        tenth.peakMegabytes, names / 10, whole.peakMegabytes, names,
        whole.peakMegabytes < 100 && whole.peakMegabytes < tenth.peakMegabytes * 1.25 ? "met" : "MISSED");
    const double overhead = whole.seconds / stateless.seconds - 1;
    std::printf("keeping the state: %.1f s with, %.1f s without: overhead %.1f %% (goal < 2 %%: %s)\n", whole.seconds,
        stateless.seconds, overhead * 100, overhead < 0.02 ? "met" : "MISSED");
    return 0;
}
