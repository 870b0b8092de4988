// RDAP on the wire: the engine asks one extension through RDAP, over TLS (a
// loopback HTTPS fake with a certificate authority of its own, trusted
// through the [Net] CaFile setting) and over plain HTTP, at 0 ms and 50 ms of
// server latency. Printed: names/s, the ratio to the ideal where latency
// bounds it (in flight / latency), TLS handshakes per name (counted by the
// server) and CPU per name (client and fake server together).
// Goals at 50 ms, 200 in flight, over TLS: >= 0.9 of ideal, <= 0.05
// handshakes a name.
#include "FakeHttpsServer.h"
#include "FakeServers.h"
#include "ScriptedResolver.h"
#include "engine/DataModule.h"
#include "engine/SearchControl.h"
#include "settings/AtomicFile.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstdlib>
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
Figures AskEveryName(
    const std::string &whoisIni, const std::string &ext, int length, int workers, const std::string &caFile = {})
{
    QTemporaryDir dir;
    qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toUtf8());
    WriteFileAtomically(dir.filePath(QStringLiteral("whois.ini")), whoisIni);
    WriteFileAtomically(dir.filePath(QStringLiteral("domscout.ini")),
        "[Application]\r\nThreadCount=" + std::to_string(workers) + "\r\n[Net]\r\nCaFile=" + caFile + "\r\n");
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

FakeHttpServer::Response Answer(const FakeHttpServer::Request &request)
{
    FakeHttpServer::Response response;
    const std::string name = request.target.substr(request.target.rfind('/') + 1);
    if (IsFree(name))
        response.status = 404;
    else
        response.body = R"({"objectClassName":"domain","ldhName":")" + name + R"("})";
    return response;
}

void Compare(int latencyMs, int workers, int length)
{
    QTemporaryDir folder;
    const std::string caFile = folder.filePath(QStringLiteral("authority.pem")).toStdString();
    FakeHttpsServer tls(Answer, caFile, workers + 16);
    tls.SetDelayMs(latencyMs);
    FakeHttpServer plain(
        [latencyMs](const FakeHttpServer::Request &request) {
            if (latencyMs > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(latencyMs));
            return Answer(request);
        },
        workers + 16);
    const std::string section = "[info]\r\ncount=0\r\ncanary=none\r\nrdap=";
    const Figures overTls = AskEveryName(section + tls.BaseUrl() + "/rdap/\r\n", "info", length, workers, caFile);
    const Figures overHttp
        = AskEveryName(section + "http://" + plain.Address() + "/rdap/\r\n", "info", length, workers);
    const double tlsRate = overTls.names / overTls.seconds;
    const double httpRate = overHttp.names / overHttp.seconds;
    const double handshakes = overTls.names ? static_cast<double>(tls.Handshakes()) / overTls.names : 0;
    std::printf("%2d ms, %3d in flight, %d names: TLS %6.0f names/s, %5.0f us CPU a name, %.3f handshakes a name; "
                "HTTP %6.0f names/s, %5.0f us CPU a name",
        latencyMs, workers, overTls.names, tlsRate, overTls.cpuSeconds / overTls.names * 1e6, handshakes, httpRate,
        overHttp.cpuSeconds / overHttp.names * 1e6);
    if (latencyMs > 0) {
        const double ideal = workers * 1000.0 / latencyMs;
        std::printf("; ideal %.0f/s: TLS %.2f (goal >= 0.90: %s), HTTP %.2f; handshakes (goal <= 0.05: %s)", ideal,
            tlsRate / ideal, tlsRate / ideal >= 0.9 ? "met" : "MISSED", httpRate / ideal,
            handshakes <= 0.05 ? "met" : "MISSED");
    }
    std::printf("\n");
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // BENCH_LENGTH=N: 10^N names in the 50 ms cell (default 10^5: the
    // connections' first handshakes are a start-up cost, not a rate).
    const char *lengthText = std::getenv("BENCH_LENGTH");
    Compare(0, 20, 4);
    Compare(50, 200, lengthText ? std::atoi(lengthText) : 5);
    return 0;
}
