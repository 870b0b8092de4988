// The engine on the wire, side by side with plain C clients in the same run.
//
//   bench_engine speed   Three cells: 0 ms answer delay with 20 and with 200
//                        queries in flight, and 50 ms with 200 in flight. In
//                        each, the same names (10^BENCH_LENGTH, default 10^5)
//                        go to one C whois server (an epoll loop in a child
//                        process) from: the engine (domscout's own search
//                        run), a C client with one thread per connection and
//                        a C client on one epoll loop. Every answer is
//                        checked. Printed: names/s, the ratio to the faster C
//                        client and (at 50 ms) to the ideal rate (in flight /
//                        delay), CPU per name of this process (the server's
//                        is not counted), and the main thread's longest stall
//                        during the engine's 0 ms runs (a 10 ms timer's
//                        lateness).
//                        Goals: 50 ms >= 0.93 of ideal and within 3 % of the
//                        epoll client; 0 ms >= 0.85 x the faster C client;
//                        CPU <= 0.08 ms a name at 0 ms; stall < 50 ms.
//                        BENCH_ENGINE_ONLY=1 runs the engine alone (for a
//                        profiler).
//   bench_engine memory  Peak memory of a 1,000,000-name run as the command
//                        line runs it (records stream by, no rows kept),
//                        beside what an idle process of the same binary
//                        holds. Goal: no higher than before the event
//                        loops, 25 MB.
//
// bench_engine_window is the same program with the window's three list
// models over the result store: its stall is the one the window has, and
// its memory run keeps every row as the window does (the cost a row is
// printed). It links the window layer, whose libraries alone raise the
// idle process by several MB, so its memory is no match for the goal.
#include "ScriptedResolver.h"
#include "engine/DataModule.h"
#include "engine/SearchControl.h"
#include "settings/AtomicFile.h"
#ifdef BENCH_WINDOW_LISTS
#include "ui/ResultListModel.h"
#endif
#include "wire/WhoisPeers.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <utility>

namespace {

double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct Figures {
    long names = 0; // asked
    long right = 0; // answers that read right
    double seconds = 0;
    double cpuSeconds = 0;
    double stallMs = 0;
    double Rate() const { return right / seconds; }
    double CpuMsPerName() const { return right ? cpuSeconds * 1000 / right : 0; }
};

Figures Measure(long names, const std::function<long()> &run)
{
    Figures figures;
    figures.names = names;
    const double cpu = CpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    figures.right = run();
    figures.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    figures.cpuSeconds = CpuSeconds() - cpu;
    return figures;
}

// One sequential digits search of 10^length names under .cn, all asked on
// port 43 of the server. Returns the names decided right.
long RunEngine(int port, int length, int inFlight, double *stallMs, long *freeCount = nullptr, bool keepRows = true)
{
    QTemporaryDir dir;
    qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toUtf8());
    WriteFileAtomically(dir.filePath(QStringLiteral("whois.ini")),
        "[cn]\r\ncount=1\r\nwhois_0=127.0.0.1:" + std::to_string(port)
            + "\r\ntoken_0=no matching record\r\nrdap=none\r\ncanary=none\r\n");
    WriteFileAtomically(dir.filePath(QStringLiteral("domscout.ini")),
        "[Application]\r\nThreadCount=" + std::to_string(inFlight) + "\r\n");
    TDM_Common dm(dir.path());
    dm.SetResolver(std::make_shared<ScriptedResolver>());
    dm.SetRdapBootstrap({});
    dm.SetExtensions({"cn"});
    dm.Results().SetKeepRows(keepRows);
#ifdef BENCH_WINDOW_LISTS
    // The window's three lists take every filing, as they do on screen (taken hidden).
    TResultListModel freeList(dm.Results(), Verdict::Free);
    TResultListModel takenList(dm.Results(), Verdict::Taken);
    TResultListModel undecidedList(dm.Results(), Verdict::Unknown);
    takenList.SetHidden(true);
#endif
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
    control.StartSearch(config);
    beat.start(10);
    while (!ended)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    if (stallMs)
        *stallMs = worst;
    if (freeCount)
        *freeCount = dm.Results().FreeCount();
    return dm.Results().FreeCount() + dm.Results().TakenCount();
}

const char *Met(bool met)
{
    return met ? "met" : "MISSED";
}

void Cell(int delayMs, int inFlight, int length)
{
    peer_server server{};
    if (peer_server_start(&server, delayMs) != 0) {
        std::printf("cannot start the C whois server\n");
        return;
    }
    const long names = std::lround(std::pow(10, length));
    const long expectedFree = names / 10;
    long freeCount = 0;
    Figures engine
        = Measure(names, [&] { return RunEngine(server.port, length, inFlight, &engine.stallMs, &freeCount); });
    if (std::getenv("BENCH_ENGINE_ONLY")) { // for profiling the engine alone
        peer_server_stop(&server);
        std::printf("%d ms, %d in flight: domscout %.0f names/s, %.3f ms CPU a name, stall %.1f ms\n", delayMs,
            inFlight, engine.Rate(), engine.CpuMsPerName(), engine.stallMs);
        return;
    }
    if (freeCount != expectedFree)
        engine.right = 0; // a wrong verdict somewhere: the figure does not count
    const Figures threads = Measure(names, [&] { return peer_client_threads(server.port, names, length, inFlight); });
    const Figures epoll = Measure(names, [&] { return peer_client_epoll(server.port, names, length, inFlight); });
    peer_server_stop(&server);

    std::printf("%d ms, %d in flight, %ld names:\n", delayMs, inFlight, names);
    for (const auto &[label, figures] : {std::pair{"domscout", &std::as_const(engine)},
             std::pair{"C threads", &threads}, std::pair{"C epoll", &epoll}}) {
        std::printf("  %-10s %8.0f names/s  %.3f ms CPU a name  %ld/%ld right\n", label, figures->Rate(),
            figures->CpuMsPerName(), figures->right, figures->names);
    }
    const double fasterC = std::max(threads.Rate(), epoll.Rate());
    const double toFaster = engine.Rate() / fasterC;
    if (delayMs == 0) {
        std::printf("  domscout / faster C client %.2f (goal >= 0.85: %s); CPU %.3f ms a name (goal <= 0.08: %s); "
                    "longest main-thread stall %.1f ms (goal < 50: %s)\n",
            toFaster, Met(toFaster >= 0.85), engine.CpuMsPerName(), Met(engine.CpuMsPerName() <= 0.08), engine.stallMs,
            Met(engine.stallMs < 50));
    } else {
        const double ideal = inFlight * 1000.0 / delayMs;
        const double ofIdeal = engine.Rate() / ideal;
        const double toEpoll = engine.Rate() / epoll.Rate();
        std::printf("  ideal %.0f names/s: domscout %.2f of ideal (goal >= 0.93: %s), C threads %.2f, C epoll %.2f; "
                    "domscout / C epoll %.2f (goal >= 0.97: %s)\n",
            ideal, ofIdeal, Met(ofIdeal >= 0.93), threads.Rate() / ideal, epoll.Rate() / ideal, toEpoll,
            Met(toEpoll >= 0.97));
    }
    std::fflush(stdout);
}

void Speed()
{
    const char *lengthText = std::getenv("BENCH_LENGTH");
    const int length = lengthText ? std::atoi(lengthText) : 5;
    Cell(0, 20, length);
    Cell(0, 200, length);
    Cell(50, 200, length);
}

double PeakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

void Memory()
{
    peer_server server{};
    if (peer_server_start(&server, 0) != 0) {
        std::printf("cannot start the C whois server\n");
        return;
    }
    const double idle = PeakMegabytes();
    const auto start = std::chrono::steady_clock::now();
#ifdef BENCH_WINDOW_LISTS
    const long decided = RunEngine(server.port, 6, 20, nullptr, nullptr, true);
#else
    const long decided = RunEngine(server.port, 6, 20, nullptr, nullptr, false);
#endif
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    peer_server_stop(&server);
    const double peak = PeakMegabytes();
#ifdef BENCH_WINDOW_LISTS
    std::printf("1,000,000 names, 20 in flight, every row kept as the window does (taken list hidden): "
                "%ld decided in %.1f s; peak %.1f MB, %.0f bytes a row above the idle process (%.1f MB)\n",
        decided, seconds, peak, (peak - idle) * 1024 * 1024 / 1e6, idle);
#else
    std::printf("1,000,000 names, 20 in flight, streamed as the command line does: %ld decided in %.1f s; "
                "peak %.1f MB (goal <= 25: %s), idle process %.1f MB\n",
        decided, seconds, peak, Met(peak <= 25), idle);
#endif
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "memory") == 0)
        Memory();
    else
        Speed();
    return 0;
}
