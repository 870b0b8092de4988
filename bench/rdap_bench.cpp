// The RDAP checker against the whois checker: the same engine asks one
// extension through RDAP (a loopback HTTP fake) and one through port 43 (a
// loopback whois fake), at 0 ms and 50 ms of server latency, with 20 and
// 200 workers. Names per second, the ratio to the ideal where latency
// bounds it, and process CPU per name (client and fake server together).
#include "FakeServers.h"
#include "ScriptedResolver.h"
#include "engine/SearchControl.h"
#include "engine/pDM_Common.h"
#include "settings/AtomicFile.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <sys/resource.h>
#include <thread>

namespace {

struct Figures {
    int names = 0;
    double seconds = 0;
    double cpuSeconds = 0;
};

double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

bool IsFree(const std::string &name)
{
    const size_t dot = name.find('.');
    return dot != std::string::npos && dot > 0 && name[dot - 1] == '7';
}

// A sequential digits search of 10^length names under `ext`, all asked one way.
Figures AskEveryName(const std::string &whoisIni, const std::string &ext, int length, int workers)
{
    QTemporaryDir dir;
    qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toUtf8());
    WriteFileAtomically(dir.filePath(QStringLiteral("whois.ini")), whoisIni);
    WriteFileAtomically(dir.filePath(QStringLiteral("domscout.ini")),
        "[Application]\r\nThreadCount=" + std::to_string(workers) + "\r\n");
    TDM_Common dm(dir.path());
    dm.SetResolver(std::make_shared<ScriptedResolver>());
    dm.SetRdapBootstrap({});
    dm.Results().SetKeepRows(false);
    TSearchControl control(dm);
    bool ended = false;
    QObject::connect(&control, &TSearchControl::RunEnded, [&] { ended = true; });
    RunConfig config;
    config.mode = RunMode::Sequential;
    config.charKind = CharKind::Digits;
    config.nameLength = length;
    config.extensions = {ext};
    dm.ApplySettings(config);
    const double cpuBefore = CpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    control.StartSearch(config);
    while (!ended)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    Figures figures;
    figures.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    figures.cpuSeconds = CpuSeconds() - cpuBefore;
    figures.names = dm.Results().FreeCount() + dm.Results().TakenCount();
    return figures;
}

void Compare(int latencyMs, int workers, int length)
{
    FakeHttpServer rdap(
        [latencyMs](const FakeHttpServer::Request &request) {
            if (latencyMs > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(latencyMs));
            FakeHttpServer::Response response;
            const std::string name = request.target.substr(request.target.rfind('/') + 1);
            if (IsFree(name))
                response.status = 404;
            else
                response.body = R"({"objectClassName":"domain","ldhName":")" + name + R"("})";
            return response;
        },
        workers + 16);
    FakeWhoisServer whois(
        [](const std::string &query) { return IsFree(query) ? std::string("NOT FOUND\r\n") : RegisteredAnswer(query); },
        workers + 16);
    whois.SetDelayMs(latencyMs);
    const Figures byRdap
        = AskEveryName("[info]\r\ncount=0\r\nrdap=http://" + rdap.Address() + "/rdap/\r\n", "info", length, workers);
    const Figures byWhois
        = AskEveryName("[org]\r\ncount=1\r\nwhois_0=" + whois.Address() + "\r\ntoken_0=NOT FOUND\r\n" + "rdap=none\r\n",
            "org", length, workers);
    const double rdapRate = byRdap.names / byRdap.seconds;
    const double whoisRate = byWhois.names / byWhois.seconds;
    std::printf("%2d ms, %3d workers: RDAP %6.0f names/s, %5.0f us CPU/name; whois %6.0f names/s, %5.0f us CPU/name; "
                "RDAP/whois %.2f",
        latencyMs, workers, rdapRate, byRdap.cpuSeconds / byRdap.names * 1e6, whoisRate,
        byWhois.cpuSeconds / byWhois.names * 1e6, rdapRate / whoisRate);
    if (latencyMs > 0) {
        const double ideal = workers * 1000.0 / latencyMs;
        std::printf("; ideal %.0f/s: RDAP %.2f, whois %.2f", ideal, rdapRate / ideal, whoisRate / ideal);
    }
    std::printf("\n");
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Compare(0, 20, 4);
    Compare(0, 200, 4);
    Compare(50, 20, 3);
    Compare(50, 200, 4);
    return 0;
}
