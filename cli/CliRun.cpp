#include "CliRun.h"

#include "CliText.h"
#include "ExitCodes.h"

#include "ProgressText.h"
#include "RecordOutput.h"
#include "RecordWriter.h"
#include "RegistrySummaryText.h"
#include "TerminalColumns.h"
#include "engine/DataModule.h"
#include "engine/DictionaryFile.h"
#include "engine/RegistryWaits.h"
#include "engine/RunState.h"
#include "engine/SearchControl.h"
#include "settings/AtomicFile.h"
#include "util/TextTools.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <iterator>
#include <map>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>
#include <utility>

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

// `line` (UTF-8) cut or padded to `room` terminal columns, so that it
// overwrites the last progress line whole and stays on one line.
std::string FitToRoom(const std::string &line, size_t room)
{
    QString fitted;
    size_t columns = 0;
    for (const char32_t character : QString::fromStdString(line).toUcs4()) {
        const size_t width = CharacterColumns(character);
        if (columns + width > room)
            break;
        columns += width;
        fitted += QString::fromUcs4(&character, 1);
    }
    return fitted.toStdString() + std::string(room - columns, ' ');
}

// Whether the two descriptors write to one terminal, so that a record
// written to one lands on the progress line drawn through the other.
bool OnOneTerminal(int first, int second)
{
    struct stat a { };
    struct stat b { };
    return ::isatty(first) && ::isatty(second) && ::fstat(first, &a) == 0 && ::fstat(second, &b) == 0
        && a.st_rdev == b.st_rdev;
}

// `text` as one shell word.
std::string ShellWord(const std::string &text)
{
    if (!text.empty()
        && text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789/._-+=:,@")
            == std::string::npos)
        return text;
    std::string quoted = "'";
    for (const char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// How many names stayed undecided, with their commonest reasons.
std::string UndecidedText(int64_t count, const std::map<std::string, int64_t> &reasons)
{
    std::vector<std::pair<int64_t, std::string>> commonest;
    for (const auto &[reason, times] : reasons)
        commonest.emplace_back(times, reason.empty() ? CliText(QT_TRANSLATE_NOOP("Cli", "no reason given")) : reason);
    std::stable_sort(
        commonest.begin(), commonest.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    std::string list;
    for (size_t i = 0; i < commonest.size() && i < 3; ++i) {
        const std::string item = CliText(QT_TRANSLATE_NOOP("Cli", "%1 (%2)"), commonest[i].second, commonest[i].first);
        list = i == 0 ? item : CliText(QT_TRANSLATE_NOOP("Cli", "%1, %2"), list, item);
    }
    if (commonest.size() > 3)
        list = CliText(QT_TRANSLATE_NOOP("Cli", "%1, ..."), list);
    // English counts its names; the two texts are one in languages that do not.
    if (count == 1)
        return CliText(QT_TRANSLATE_NOOP("Cli", "%1 name is undecided: %2"), count, list);
    return CliText(QT_TRANSLATE_NOOP("Cli", "%1 names are undecided: %2"), count, list);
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
            Complain(CliText(QT_TRANSLATE_NOOP("Cli", "cannot read standard input: %1"), error.what()));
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
            Complain(CliText(QT_TRANSLATE_NOOP("Cli", "cannot read %1: %2"), config.dictionaryPath, error.what()));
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

QString AbsolutePath(const QString &path)
{
    return path.isEmpty() ? path : QFileInfo(path).absoluteFilePath();
}

// The command that goes on with a stopped run, complete: the state keeps
// the rules and where the records go in which format; the flags given for
// this run's conduct come again as they were.
std::string ResumeCommand(const CliOptions &options, const QString &statePath)
{
    std::string command = "domscout-cli";
    const auto add = [&command](const std::string &flag, const std::string &value) {
        command += " " + flag + " " + ShellWord(value);
    };
    const auto path = [](const QString &file) { return QFile::encodeName(AbsolutePath(file)).toStdString(); };
    if (!options.dataDir.isEmpty())
        add("--data-dir", path(options.dataDir));
    const bool defaultState = options.stateFile.isEmpty() && options.config.shardCount <= 1;
    command += defaultState ? std::string(" --resume") : " --resume=" + ShellWord(path(statePath));
    if (options.workers)
        add("-j", std::to_string(*options.workers));
    if (options.fastDns)
        command += " --fast-dns";
    if (options.noZone)
        command += " --no-zone";
    else if (!options.zoneDir.isEmpty())
        add("--zone-dir", path(options.zoneDir));
    if (options.zoneMaxAgeDays)
        add("--zone-max-age", std::to_string(*options.zoneMaxAgeDays));
    if (!options.statsFile.isEmpty())
        add("--stats", path(options.statsFile));
    if (options.quiet)
        command += " --quiet";
    return command;
}

// Where a stopped run's state is and how to go on with it.
std::string StoppedText(const CliOptions &options, bool outputClosed, const QString &statePath)
{
    const std::string why = outputClosed ? CliText(QT_TRANSLATE_NOOP("Cli", "standard output was closed"))
                                         : CliText(QT_TRANSLATE_NOOP("Cli", "interrupted"));
    if (statePath.isEmpty())
        return CliText(
            QT_TRANSLATE_NOOP("Cli", "%1; no state is kept (--state none), so the run cannot be resumed"), why);
    return CliText(QT_TRANSLATE_NOOP("Cli", "%1; the run's state is in %2; go on with: %3"), why, statePath,
        ResumeCommand(options, statePath));
}

// Where the records of a run go and in which format: a resumed run's
// state says (a flag that says otherwise is a mistake); a new run's flags,
// else standard output, as text on a terminal and JSONL otherwise.
struct RecordsPlan {
    QString path; // empty: standard output
    CliOptions::Format format = CliOptions::Format::Jsonl;
};

std::optional<RecordsPlan> PlanRecords(
    const CliOptions &options, const std::optional<TRunState> &resumed, const QString &statePath)
{
    RecordsPlan plan;
    plan.path = AbsolutePath(options.outputFile);
    plan.format
        = options.format.value_or(::isatty(STDOUT_FILENO) ? CliOptions::Format::Text : CliOptions::Format::Jsonl);
    if (!resumed || !resumed->output)
        return plan; // a state of the version before kept neither
    const std::optional<CliOptions::Format> saved = FormatNamed(resumed->output->format);
    if ((options.format && options.format != saved)
        || (!options.outputFile.isEmpty() && plan.path != resumed->output->path)) {
        const std::string where = resumed->output->path.isEmpty() ? CliText(QT_TRANSLATE_NOOP("Cli", "standard output"))
                                                                  : resumed->output->path.toStdString();
        Complain(CliText(QT_TRANSLATE_NOOP("Cli",
                             "the run in %1 writes %2 to %3, and --resume goes on the same way: give no other "
                             "--format or --output"),
            statePath, resumed->output->format, where));
        return std::nullopt;
    }
    return RecordsPlan{resumed->output->path, saved.value_or(plan.format)};
}

} // namespace

RunConfig ConfigForRun(RunConfig rules, const TDM_Common &dm, const CliOptions &flags)
{
    RunConfig config = std::move(rules);
    dm.ApplySettings(config); // the file's values, or the defaults
    config.workers = flags.workers.value_or(config.workers);
    config.fastDns = flags.fastDns || config.fastDns;
    config.zoneFolder = flags.zoneDir.isEmpty() ? config.zoneFolder : flags.zoneDir;
    config.zonePrefilter = !flags.noZone && (!flags.zoneDir.isEmpty() || config.zonePrefilter);
    config.zoneMaxAgeDays = flags.zoneMaxAgeDays.value_or(config.zoneMaxAgeDays);
    return config;
}

int RunCli(const CliOptions &given, const QString &dataFolder)
{
    CliOptions options = given;
    TDM_Common dm(dataFolder);
    std::optional<TRunState> resumed;
    const QString statePath = options.stateFile.isEmpty()
        ? QDir(dm.DataFolderPath()).filePath(DefaultStateFileName(options.config))
        : options.stateFile;
    const bool keepsState = options.stateFile != QLatin1String("none");
    // One run at a time on a state file, held from before it is read until
    // the run has ended.
    TRunStateLock stateLock;
    struct stat existing { };
    const bool stateExists = keepsState && ::lstat(QFile::encodeName(statePath).constData(), &existing) == 0;
    // A link is refused where the state is read or written.
    if (stateExists && !S_ISREG(existing.st_mode) && !S_ISLNK(existing.st_mode)) {
        Complain(
            CliText(QT_TRANSLATE_NOOP("Cli", "%1 is not a regular file: give the run's state another --state FILE"),
                statePath));
        return kExitUsage;
    }
    if (keepsState) {
        int64_t holder = 0;
        QString why;
        if (!stateLock.Acquire(statePath, holder, why)) {
            if (holder == 0) {
                Complain(
                    CliText(QT_TRANSLATE_NOOP("Cli", "cannot lock %1: %2"), TRunStateLock::LockPathOf(statePath), why));
                return kExitFailed;
            }
            Complain(CliText(QT_TRANSLATE_NOOP("Cli",
                                 "the run state %1 is in use by process %2 (another run in this data folder); wait for "
                                 "it to end, or give this run its own --state FILE"),
                statePath, holder));
            return kExitUsage;
        }
        if (!options.resume && stateExists && S_ISREG(existing.st_mode) && !HoldsRunState(statePath)) {
            Complain(CliText(QT_TRANSLATE_NOOP("Cli",
                                 "%1 is not a domscout run state and is left as it is: give the run's state another "
                                 "--state FILE"),
                statePath));
            return kExitUsage;
        }
        if (!options.resume && !options.fresh && stateExists) {
            Complain(CliText(QT_TRANSLATE_NOOP("Cli",
                                 "an unfinished run's state is in %1: go on with it with --resume, or start over with "
                                 "--fresh"),
                statePath));
            return kExitUsage;
        }
    }
    if (options.resume) {
        QString why;
        resumed = ReadRunState(statePath, why);
        if (!resumed) {
            Complain(CliText(
                QT_TRANSLATE_NOOP("Cli", "cannot resume from %1: %2 (the file is left as it is)"), statePath, why));
            return kExitFailed;
        }
    }
    // A resumed run keeps the saved run's rules; method and shard too.
    RunConfig config = ConfigForRun(resumed ? resumed->config : options.config, dm, options);
    if (!resumed && !ReadLabels(options, config))
        return kExitFailed;
    // Validate's words for a missing dictionary are the window's, which shows
    // the file beside them; here the message names it.
    if (config.mode == RunMode::Dictionary && !config.dictionaryPath.isEmpty()
        && !QFileInfo::exists(config.dictionaryPath)) {
        Complain(CliText(QT_TRANSLATE_NOOP("Cli", "cannot read %1: %2"), config.dictionaryPath,
            FileErrorReason(ENOENT, TFileUse::Read)));
        return kExitFailed;
    }
    if (const std::optional<QString> problem = config.Validate()) {
        Complain(TrimBlanks(*problem).toStdString());
        return kExitUsage;
    }

    const std::optional<RecordsPlan> records = PlanRecords(options, resumed, statePath);
    if (!records)
        return kExitUsage;
    // A resumed run cuts its file back to what the state saw and does not
    // ask again for the names whose records it keeps.
    TRecordOutputFile outputFile;
    std::unordered_set<std::string> filed;
    bool outputHasContent = false;
    if (!records->path.isEmpty()) {
        std::string why;
        const std::optional<TRunOutput> &saved = resumed ? resumed->output : std::nullopt;
        if (saved && !outputFile.GoOn(records->path, saved->length, records->format, filed, why)) {
            Complain(CliText(
                QT_TRANSLATE_NOOP("Cli", "cannot resume from %1: its output %2: %3 (both are left as they are)"),
                statePath, records->path, why));
            return kExitFailed;
        }
        if (!saved && !outputFile.Start(records->path, why)) {
            Complain(CliText(QT_TRANSLATE_NOOP("Cli", "cannot write %1: %2"), records->path, why));
            return kExitFailed;
        }
        outputHasContent = outputFile.Length() > 0;
    } else {
        // Standard output sent onto the end of a file (>>) that has a header already.
        struct stat info { };
        outputHasContent = ::fstat(STDOUT_FILENO, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0;
    }
    const CliOptions::Format format = records->format;
    const QString outputName
        = records->path.isEmpty() ? QCoreApplication::translate("Cli", "standard output") : records->path;
    TRecordWriter writer(records->path.isEmpty() ? stdout : outputFile.File(), format);
    dm.Results().SetKeepRows(false); // records stream by; nothing is kept

    TSearchControl control(dm);
    const bool terminal = ::isatty(STDERR_FILENO);
    const bool recordsOnProgressTerminal = OnOneTerminal(STDOUT_FILENO, STDERR_FILENO);
    bool progressShown = false; // a progress line stands unfinished on the terminal
    const auto clearProgress = [&] {
        if (std::exchange(progressShown, false))
            std::fprintf(stderr, "\r%s\r", std::string(ProgressRoom(), ' ').c_str());
    };
    int64_t undecided = 0;
    std::map<std::string, int64_t> undecidedReasons;
    bool outputClosed = false; // the reader went away (a pipe into head)
    // A record that cannot be written stops the run; the state keeps its
    // name, so that --resume reports it.
    QObject::connect(&dm.Results(), &TResultStore::Batch, [&](const std::vector<TDecidedName> &names) {
        for (const TDecidedName &name : names) {
            if (name.verdict == Verdict::Unknown) {
                ++undecided;
                ++undecidedReasons[name.reason];
            }
        }
        if (recordsOnProgressTerminal)
            clearProgress();
        if (!writer.Write(names)) {
            outputClosed = writer.Error() == EPIPE;
            control.RecordsFailed(outputName, writer.Error());
        } else if (!records->path.isEmpty()) {
            control.RecordsReachedLength(outputFile.Length() + writer.Written());
        }
    });
    bool interrupted = false;
    if (::pipe2(gSignalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        Complain(CliText(QT_TRANSLATE_NOOP("Cli", "cannot set up signal handling")));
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
    // A closed standard output shows as EPIPE on the write and stops the run
    // like an interruption.
    std::signal(SIGPIPE, SIG_IGN);

    // A message on a line of its own, also while the progress line is drawn.
    const auto say = [&](const std::string &message) {
        clearProgress();
        Complain(message);
    };
    TRouteProblemsSaid problemsSaid;
    const auto sayRouteProblems = [&](const TRegistryReports &reports) {
        for (const std::string &problem : problemsSaid.Fresh(reports))
            say(problem);
    };
    const auto progressLine = [&](const TRegistryReports &reports) {
        std::string line = ProgressText(control.Progress());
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
    QObject::connect(&control, &TSearchControl::WriteFailed, [&](const QString &path, int code) {
        if (outputClosed)
            return; // said at the end, as for an interruption
        say(keepsState
                ? CliText(QT_TRANSLATE_NOOP(
                              "Cli", "cannot write %1: %2 (the run stops; --resume goes on from its last state)"),
                    path, std::strerror(code))
                : CliText(QT_TRANSLATE_NOOP("Cli", "cannot write %1: %2 (the run stops)"), path, std::strerror(code)));
    });
    bool statsFailed = false;
    QObject::connect(&control, &TSearchControl::RunEnded, [&] {
        const TRegistryReports reports = control.Registries();
        sayRouteProblems(reports);
        // A reader that went away (| head) wanted no more: one line says how
        // to go on, and a quiet run says nothing.
        if (!options.quiet && !outputClosed) {
            const std::string plain = EscapeControls(ProgressText(control.Progress()), true);
            const std::string line = terminal ? "\r" + FitToRoom(plain, ProgressRoom()) : plain;
            std::fprintf(stderr, "%s\n", line.c_str());
            progressShown = false;
            if (control.SkippedCount() > 0)
                std::fprintf(stderr, "%s\n",
                    CliText(QT_TRANSLATE_NOOP("Cli", "skipped %1 names no registry can hold"), control.SkippedCount())
                        .c_str());
            std::fputs(RegistrySummaryText(reports).c_str(), stderr);
        }
        if (!options.statsFile.isEmpty()) {
            try {
                WriteFileAtomically(options.statsFile, RegistryStatsJson(reports));
            } catch (const TFileError &error) {
                say(CliText(
                    QT_TRANSLATE_NOOP("Cli", "cannot write %1: %2"), options.statsFile, std::strerror(error.code)));
                statsFailed = true;
            }
        }
        const bool stopped = interrupted || outputClosed;
        if (stopped && !(outputClosed && options.quiet))
            say(StoppedText(options, outputClosed, keepsState ? statePath : QString()));
        else if (undecided > 0)
            say(UndecidedText(undecided, undecidedReasons));
        QCoreApplication::exit(statsFailed || (control.WriteHasFailed() && !outputClosed) ? kExitFailed
                : stopped                                                                 ? kExitInterrupted
                : undecided > 0                                                           ? kExitUndecided
                                                                                          : kExitDone);
    });

    if (!writer.Begin(outputHasContent)) {
        if (writer.Error() == EPIPE) {
            if (!options.quiet)
                Complain(CliText(
                    QT_TRANSLATE_NOOP("Cli", "standard output was closed before the run began; nothing was checked")));
            return kExitInterrupted;
        }
        Complain(CliText(QT_TRANSLATE_NOOP("Cli", "cannot write %1: %2"), outputName, std::strerror(writer.Error())));
        return kExitFailed;
    }
    control.SetStateFile(keepsState ? statePath : QString());
    control.SetRecordOutput(TRunOutput{
        records->path, FormatName(format), records->path.isEmpty() ? 0 : outputFile.Length() + writer.Written()});
    try {
        if (resumed)
            control.ResumeSearch(config, *resumed, std::move(filed));
        else
            control.StartSearch(config);
    } catch (const std::exception &error) {
        if (resumed)
            Complain(CliText(QT_TRANSLATE_NOOP("Cli", "cannot resume from %1: %2: %3 (the file is left as it is)"),
                statePath, config.dictionaryPath, error.what()));
        else
            Complain(CliText(QT_TRANSLATE_NOOP("Cli", "cannot read %1: %2"), config.dictionaryPath, error.what()));
        return kExitFailed;
    }
    for (const QString &problem : control.TableProblems())
        Complain(CliText(QT_TRANSLATE_NOOP("Cli", "whois.ini: %1 (left out)"), problem));
    if (const int32_t workers = config.EffectiveWorkers(); workers < config.AskedWorkers())
        Complain(workers == 1
                ? CliText(QT_TRANSLATE_NOOP("Cli", "only %1 worker: the open-file limit (ulimit -n) is %2"), workers,
                    OpenFileLimit().value_or(0))
                : CliText(QT_TRANSLATE_NOOP("Cli", "only %1 workers: the open-file limit (ulimit -n) is %2"), workers,
                    OpenFileLimit().value_or(0)));
    const int code = QCoreApplication::exec();
    std::fflush(stdout);
    if (!control.Shutdown()) {
        // A worker waits in a host name lookup that cannot be cut.
        std::_Exit(code);
    }
    return code;
}
