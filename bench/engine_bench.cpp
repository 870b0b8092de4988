// Search engine throughput against an in-process loopback whois server.
//
//   bench_engine speed   20 workers over 20,000 names at 0 ms answer delay,
//                        beside a plain loop of 20 client threads that send
//                        the same queries without the engine, and 200 workers
//                        at 50 ms against the ideal rate (workers / delay).
//                        During the 0 ms run a 10 ms timer on the main thread
//                        records how late it fires: the longest main-thread
//                        stall. Goals: at 0 ms at least half the plain loop's
//                        rate; at 50 ms 90% of the ideal; no stall over 50 ms.
//                        BENCH_LENGTH=5 makes the 50 ms run 100,000 names.
//   bench_engine memory  peak memory of a 1,000,000-name run with the taken
//                        list hidden. Goal: under 300 MB.
#include "FakeServers.h"
#include "ScriptedResolver.h"
#include "checkers/WhoisClient.h"
#include "engine/SearchControl.h"
#include "engine/pDM_Common.h"
#include "settings/AtomicFile.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/resource.h>
#include <thread>

namespace {

constexpr int kWorkers = 20;
constexpr int kSlowWorkers = 200;

std::string Answer(const std::string &query)
{
    // Every tenth name is free.
    return query.size() > 1 && query[query.size() - 4] == '7' ? "no matching record" : RegisteredAnswer(query);
}

double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Runs one sequential digits search over 10^length names with `workers`;
// returns seconds. `stallMs` gets the longest lateness of a 10 ms timer.
double RunEngine(FakeWhoisServer &server, int length, int *reported, int workers = kWorkers, double *stallMs = nullptr)
{
    QTemporaryDir dir;
    qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toUtf8());
    WriteFileAtomically(dir.filePath(QStringLiteral("whois.ini")),
        "[cn]\r\ncount=1\r\nwhois_0=" + server.Address() + "\r\ntoken_0=no matching record\r\nrdap=none\r\n");
    WriteFileAtomically(dir.filePath(QStringLiteral("domscout.ini")),
        "[Application]\r\nThreadCount=" + std::to_string(workers) + "\r\n");
    TDM_Common dm(dir.path());
    dm.SetResolver(std::make_shared<ScriptedResolver>());
    dm.SetExtensions({"cn"});
    TSearchControl control(dm);
    bool ended = false;
    QObject::connect(&control, &TSearchControl::RunEnded, [&] { ended = true; });

    RunConfig config;
    config.mode = RunMode::Sequential;
    config.charKind = CharKind::Digits;
    config.nameLength = length;
    config.extensions = dm.Extensions();
    dm.ApplySettings(config);
    QTimer beat;
    beat.setTimerType(Qt::PreciseTimer);
    auto lastBeat = std::chrono::steady_clock::now();
    double worst = 0;
    QObject::connect(&beat, &QTimer::timeout, [&] {
        const auto now = std::chrono::steady_clock::now();
        worst = std::max(worst, std::chrono::duration<double, std::milli>(now - lastBeat).count() - 10);
        lastBeat = now;
    });
    const auto start = std::chrono::steady_clock::now();
    control.StartSearch(config);
    beat.start(10);
    while (!ended)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents); // blocks until there is work
    if (stallMs)
        *stallMs = worst;
    const double seconds = SecondsSince(start);
    *reported = dm.Results().FreeCount() + dm.Results().TakenCount();
    return seconds;
}

double RunPlainLoop(FakeWhoisServer &server, int names, int threadCount = kWorkers)
{
    std::atomic<int> next{0};
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t) {
        threads.emplace_back([&] {
            std::string answer;
            for (int i = next++; i < names; i = next++) {
                TWhoisClient client;
                client.Host = "127.0.0.1";
                client.Port = server.Port();
                char name[32];
                std::snprintf(name, sizeof name, "%05d.cn", i);
                client.Query(name, answer);
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    return SecondsSince(start);
}

void Speed()
{
    {
        FakeWhoisServer server(Answer, 64);
        const int names = 20000;
        int reported = 0;
        int reported2 = 0;
        double stall = 0;
        double stall2 = 0;
        const double engineSeconds = RunEngine(server, 4, &reported, kWorkers, &stall);    // 10,000 names ...
        const double engineSeconds2 = RunEngine(server, 4, &reported2, kWorkers, &stall2); // ... twice
        const double engineRate = (reported + reported2) / (engineSeconds + engineSeconds2);
        const double plainRate = names / RunPlainLoop(server, names);
        std::printf("0 ms, %d workers:  engine %.0f names/s, plain loop %.0f names/s, ratio %.2f (goal >= 0.50: %s)\n",
            kWorkers, engineRate, plainRate, engineRate / plainRate, engineRate / plainRate >= 0.5 ? "met" : "MISSED");
        const double worst = std::max(stall, stall2);
        std::printf(
            "0 ms: longest main-thread stall %.1f ms (goal <= 50 ms: %s)\n", worst, worst <= 50 ? "met" : "MISSED");
        std::fflush(stdout);
    }
    {
        FakeWhoisServer server(Answer, kSlowWorkers + 16);
        server.SetDelayMs(50);
        const char *lengthText = std::getenv("BENCH_LENGTH");
        const int length = lengthText ? std::atoi(lengthText) : 4;
        int reported = 0;
        const double seconds = RunEngine(server, length, &reported, kSlowWorkers);
        const double rate = reported / seconds;
        const double ideal = kSlowWorkers * 1000.0 / 50;
        // The same queries from plain client threads: what this machine allows.
        const double plainRate = reported / RunPlainLoop(server, reported, kSlowWorkers);
        std::printf("50 ms, %d workers: engine %.0f names/s, plain loop %.0f names/s, ideal %.0f names/s; "
                    "engine/ideal %.2f (goal >= 0.90: %s), engine/plain loop %.2f\n",
            kSlowWorkers, rate, plainRate, ideal, rate / ideal, rate / ideal >= 0.9 ? "met" : "MISSED",
            rate / plainRate);
        std::fflush(stdout);
    }
}

void Memory()
{
    FakeWhoisServer server(Answer, 64);
    int reported = 0;
    const double seconds = RunEngine(server, 6, &reported);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const double megabytes = usage.ru_maxrss / 1024.0;
    std::printf("1,000,000 names (taken list hidden): %d reported in %.1f s, peak memory %.0f MB (goal < 300 MB: %s)\n",
        reported, seconds, megabytes, megabytes < 300 ? "met" : "MISSED");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const bool memory = argc > 1 && std::strcmp(argv[1], "memory") == 0;
    if (memory)
        Memory();
    else
        Speed();
    return 0;
}
