#include "CliRun.h"

#include "ExitCodes.h"

#include "RecordWriter.h"
#include "checkers/TextTools.h"
#include "engine/DataFolder.h"
#include "engine/DictionaryFile.h"
#include "engine/RegistryWaits.h"
#include "engine/RunState.h"
#include "engine/SearchControl.h"
#include "engine/pDM_Common.h"
#include "settings/AtomicFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <iterator>
#include <utility>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

constexpr qint64 kProgressLineEveryMs = 5000;

int gSignalPipe[2] = {-1, -1};

void OnStopSignal(int)
{
    const char signalled = 's';
    [[maybe_unused]] const ssize_t written = ::write(gSignalPipe[1], &signalled, 1);
}

void Complain(const std::string &message)
{
    std::fprintf(stderr, "domscout-cli: %s\n", EscapeControls(message, true).c_str());
}

// The room for the progress line on the terminal of standard error: one
// column short of its width, so that the cursor never wraps.
size_t ProgressRoom()
{
    winsize size{};
    const size_t columns = ::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 1 ? size.ws_col : 80;
    return columns - 1;
}

// `line` cut or padded to `room` characters (UTF-8), so that it overwrites
// the last progress line whole and stays on one line.
std::string FitToRoom(const std::string &line, size_t room)
{
    std::string fitted;
    size_t characters = 0;
    for (const char byte : line) {
        const bool starts = (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
        if (starts && characters++ == room)
            break;
        fitted += byte;
    }
    if (characters < room)
        fitted.append(room - characters, ' ');
    return fitted;
}

// The labels of a word list file or of standard input, read before the run.
bool ReadLabels(CliOptions &options, RunConfig &config)
{
    if (options.dictionaryFromStdin) {
        const std::string bytes{std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
        config.mode = RunMode::WordList;
        try {
            config.wordList = ParseDictionaryText(bytes);
        } catch (const std::exception &error) {
            Complain(std::string("cannot read standard input: ") + error.what());
            return false;
        }
        config.dictionaryPath.clear();
        return true;
    }
    if (config.mode == RunMode::WordList && !config.dictionaryPath.isEmpty()) {
        try {
            for (std::string &word : ReadDictionaryFile(config.dictionaryPath)) {
                if (!IsBlank(word))
                    config.wordList.push_back(std::move(word));
            }
        } catch (const std::exception &error) {
            Complain("cannot read " + config.dictionaryPath.toStdString() + ": " + error.what());
            return false;
        }
        config.dictionaryPath.clear();
    }
    return true;
}

// The data folder's state file of a run: one per shard, so that shards
// sharing a folder keep apart.
QString DefaultStateFileName(const RunConfig &config)
{
    if (config.shardCount <= 1)
        return QStringLiteral("domscout-cli.state.json");
    return QStringLiteral("domscout-cli.state.%1-of-%2.json").arg(config.shardIndex).arg(config.shardCount);
}

} // namespace

int RunCli(const CliOptions &given)
{
    CliOptions options = given;
    TDM_Common dm(options.dataDir.isEmpty() ? DataFolder() : options.dataDir);
    RunConfig config = options.config;
    std::optional<TRunState> resumed;
    const QString statePath = options.stateFile.isEmpty()
        ? QDir(dm.DataFolderPath()).filePath(DefaultStateFileName(config))
        : options.stateFile;
    if (options.resume) {
        QString why;
        resumed = ReadRunState(statePath, why);
        if (!resumed) {
            Complain("cannot resume from " + statePath.toStdString() + ": " + why.toStdString()
                + " (the file is left as it is)");
            return kExitFailed;
        }
        // The rules are the saved run's; method and shard too.
        const RunConfig flags = config;
        config = resumed->config;
        config.workers = flags.workers;
        config.fastDns = flags.fastDns;
    }
    dm.ApplySettings(config);
    if (options.workersGiven)
        config.workers = options.config.workers;
    if (options.fastDnsGiven)
        config.fastDns = true;
    if (!options.zoneDir.isEmpty()) {
        config.zoneFolder = options.zoneDir;
        config.zonePrefilter = true;
    }
    if (options.zoneMaxAgeDays)
        config.zoneMaxAgeDays = *options.zoneMaxAgeDays;
    if (options.noZone)
        config.zonePrefilter = false;
    if (!resumed && !ReadLabels(options, config))
        return kExitFailed;
    if (const std::optional<QString> problem = config.Validate()) {
        Complain(TrimBlanks(*problem).toStdString());
        return kExitUsage;
    }

    const CliOptions::Format format
        = options.format.value_or(::isatty(STDOUT_FILENO) ? CliOptions::Format::Text : CliOptions::Format::Jsonl);
    TRecordWriter writer(stdout, format);
    dm.Results().SetKeepRows(false); // records stream by; nothing is kept
    QObject::connect(&dm.Results(), &TResultStore::Batch,
        [&writer](const std::vector<TCheckedName> &names) { writer.Write(names); });

    TSearchControl control(dm);
    bool interrupted = false;
    if (::pipe2(gSignalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        Complain("cannot set up signal handling");
        return kExitFailed;
    }
    QSocketNotifier signalled(gSignalPipe[0], QSocketNotifier::Read);
    QObject::connect(&signalled, &QSocketNotifier::activated, [&] {
        char drained[16];
        while (::read(gSignalPipe[0], drained, sizeof drained) > 0) { }
        if (interrupted)
            return;
        interrupted = true;
        control.Stop(false); // names in flight are not reported
    });
    struct sigaction action { };
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);

    const bool terminal = ::isatty(STDERR_FILENO);
    bool progressShown = false; // a progress line stands unfinished on the terminal
    // A message on a line of its own, also while the progress line is drawn.
    const auto say = [&](const std::string &message) {
        if (std::exchange(progressShown, false))
            std::fprintf(stderr, "\r%s\r", std::string(ProgressRoom(), ' ').c_str());
        Complain(message);
    };
    TRouteProblemsSaid problemsSaid;
    const auto sayRouteProblems = [&](const TRegistryReports &reports) {
        for (const std::string &problem : problemsSaid.Fresh(reports))
            say(problem);
    };
    const auto progressLine = [&](const TRegistryReports &reports) {
        std::string line = control.Progress().PlainText();
        if (const std::string waiting = RegistryWaitText(reports); !waiting.empty())
            line += "  " + waiting;
        return EscapeControls(line, true);
    };
    QElapsedTimer sinceLine;
    sinceLine.start();
    QObject::connect(&control, &TSearchControl::ProgressChanged, [&] {
        const TRegistryReports reports = control.Registries();
        sayRouteProblems(reports);
        if (options.quiet)
            return;
        if (terminal) {
            std::fprintf(stderr, "\r%s", FitToRoom(progressLine(reports), ProgressRoom()).c_str());
            progressShown = true;
        } else if (sinceLine.elapsed() >= kProgressLineEveryMs) {
            std::fprintf(stderr, "%s\n", progressLine(reports).c_str());
            sinceLine.restart();
        }
    });
    bool statsFailed = false;
    QObject::connect(&control, &TSearchControl::RunEnded, [&] {
        const TRegistryReports reports = control.Registries();
        sayRouteProblems(reports);
        if (!options.quiet) {
            const std::string plain = EscapeControls(control.Progress().PlainText(), true);
            const std::string line = terminal ? "\r" + FitToRoom(plain, ProgressRoom()) : plain;
            std::fprintf(stderr, "%s\n", line.c_str());
            progressShown = false;
            if (control.SkippedCount() > 0)
                std::fprintf(stderr, "skipped %lld names no registry can hold\n",
                    static_cast<long long>(control.SkippedCount()));
            std::fputs(RegistrySummaryText(reports).c_str(), stderr);
        }
        if (!options.statsFile.isEmpty()) {
            try {
                WriteFileAtomically(options.statsFile, RegistryStatsJson(reports));
            } catch (const TFileError &error) {
                say("cannot write " + options.statsFile.toStdString() + ": " + std::strerror(error.code));
                statsFailed = true;
            }
        }
        QCoreApplication::exit(statsFailed ? kExitFailed : interrupted ? kExitInterrupted : kExitDone);
    });

    writer.Begin();
    control.SetStateFile(options.stateFile == QLatin1String("none") ? QString() : statePath);
    try {
        if (resumed)
            control.ResumeSearch(config, resumed->work);
        else
            control.StartSearch(config);
    } catch (const std::exception &error) {
        Complain("cannot read " + config.dictionaryPath.toStdString() + ": " + error.what());
        return kExitFailed;
    }
    for (const QString &problem : control.TableProblems())
        Complain("whois.ini: " + problem.toStdString() + " (left out)");
    if (const int32_t workers = config.EffectiveWorkers(); workers < config.AskedWorkers())
        Complain("only " + std::to_string(workers) + (workers == 1 ? " worker" : " workers")
            + ": the open-file limit (ulimit -n) is " + std::to_string(OpenFileLimit().value_or(0)));
    const int code = QCoreApplication::exec();
    std::fflush(stdout);
    if (!control.Shutdown()) {
        // A worker waits in a host name lookup that cannot be cut.
        std::_Exit(code);
    }
    return code;
}
