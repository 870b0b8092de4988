/*
 * Runs the built command line program as a child process against fake WHOIS and HTTP servers and
 * checks what a user or script sees: exit code, standard output, standard error and the files left
 * behind. CliFolder gives a test its temporary data folder and starts the program on it; CliRun
 * carries the result back. Tests of interruption wait until the fake server has counted enough
 * queries, send a signal, then resume and count the records of both runs together. A smaller group
 * calls the parser, record writer, summary and progress text directly.
 */
#include "CliCommands.h"
#include "CliOptions.h"
#include "CliRun.h"
#include "FakeServers.h"
#include "FileFacts.h"
#include "ProgressText.h"
#include "RecordOutput.h"
#include "RecordWriter.h"
#include "RegistryReports.h"
#include "RegistrySummaryText.h"
#include "engine/DataModule.h"
#include "engine/RunState.h"
#include "records/RecordFormat.h"
#include "records/ResultLog.h"
#include "settings/AtomicFile.h"
#include "zone/ZoneIndex.h"
#include "zone/ZoneSet.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <map>
#include <memory>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

namespace {

// The outcome of one finished program. The codes the tests expect are 0 for a completed run, 1 for
// a file or stream that fails, 2 for a command line that is refused, 3 for an interrupted run and
// 4 for undecided names. The value -1 lies outside these and marks a process that crashed or was
// killed.
struct CliRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// A data folder whose whois.ini sends every cn and com name to `server`.
struct CliFolder {
    // The folder and its contents are deleted with this object, so anything a test wants to look
    // at must be read while the CliFolder is in scope.
    QTemporaryDir dir;
    // LANG for the program: English, whose messages the tests look for;
    // empty sets none of the locale variables, which is Chinese.
    QString locale = QStringLiteral("en_US.UTF-8");
    // `moreCnKeys` is appended as it stands, so it must consist of whole "key=value\r\n" lines.
    // They belong to [cn] because that is the last section of the text.
    explicit CliFolder(const std::string &server, const std::string &moreCnKeys = {})
    {
        // token_0 is the phrase that Answer sends for a free name, so the two must change
        // together. With canary=none no proof queries are sent, and tests can compare the server's
        // query count with the number of names they gave.
        WriteFileAtomically(dir.filePath(QStringLiteral("whois.ini")),
            "[cn]\r\ncount=1\r\nwhois_0=" + server + "\r\ntoken_0=No match for\r\ncanary=none\r\n" + moreCnKeys);
        // Three workers let the tests that hold a run open have three names in flight at once;
        // with fewer, waiting for a third query would run into the deadline.
        WriteFileAtomically(dir.filePath(QStringLiteral("domscout.ini")), "[Application]\r\nThreadCount=3\r\n");
    }

    // The test process's own environment with the locale replaced. LC_ALL and LC_MESSAGES outrank
    // LANG, so all three are removed first; a developer's LC_ALL would otherwise decide the
    // language of the messages the tests compare.
    QProcessEnvironment Environment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char *variable : {"LC_ALL", "LC_MESSAGES", "LANG"})
            environment.remove(QString::fromLatin1(variable));
        if (!locale.isEmpty())
            environment.insert(QStringLiteral("LANG"), locale);
        return environment;
    }

    // Starts the program on this folder and returns without waiting for its end, for tests that
    // signal a running process. The caller owns the pointer and wraps it in a unique_ptr;
    // destroying a QProcess kills a process still running, so a failed assertion leaves none
    // behind.
    QProcess *Start(QStringList arguments) const
    {
        auto *process = new QProcess;
        process->setProcessEnvironment(Environment());
        // Two prepends in reverse order: first the path, then the flag before it, giving
        // "--data-dir <folder> ..." ahead of the test's own arguments. A subcommand such as zone
        // therefore comes after a global flag in these runs.
        arguments.prepend(dir.path());
        arguments.prepend(QStringLiteral("--data-dir"));
        process->start(QStringLiteral(DOMSCOUT_CLI_BINARY), arguments);
        process->waitForStarted(10000);
        return process;
    }

    // Starts the program, feeds it `input`, waits up to a minute and collects both streams. Use
    // Start instead when the test must act while the program runs.
    CliRun Run(const QStringList &arguments, const QByteArray &input = {}) const
    {
        std::unique_ptr<QProcess> process(Start(arguments));
        process->write(input);
        // Closing the channel gives a program that reads standard input its end of file. Without
        // it a run with "--dict -" would wait for more lines until the timeout.
        process->closeWriteChannel();
        process->waitForFinished(60000);
        // exitCode() means nothing after a crash, so an abnormal end is turned into -1, which no
        // test accepts as a result.
        return {process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1,
            process->readAllStandardOutput().toStdString(), process->readAllStandardError().toStdString()};
    }
};

// Splits at line feeds and drops them. A final line feed adds no empty line, but blank lines
// inside are kept, as is a carriage return: "a\n\nb\n" gives "a", "" and "b". Tests that check the
// number of lines rely on this.
std::vector<std::string> Lines(const std::string &text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        // Without a further line feed `end` is npos and the count is huge; substr then stops at
        // the end of the text, so an unfinished last line is returned as well.
        lines.push_back(text.substr(start, end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return lines;
}

// The fake registry's rule, by which a test picks the verdict through the spelling of the label:
// "freeone.cn" gets the phrase that whois.ini lists as token_0, while "takenone.cn" or "000.cn"
// gets a registered answer.
std::string Answer(const std::string &query)
{
    return query.starts_with("free") ? "No match for \"" + query + "\"\r\n" : RegisteredAnswer(query);
}

} // namespace

// Runs with both an HTTP and a WHOIS server at hand. The WHOIS server exists so that its query
// count of zero can prove it was left alone, although the section of whois.ini names it and says
// method=whois.
TEST(Cli, MethodRdapAsksOnlyRdapAndRecordsCarryTheExpiryAndAnEndingRegistration)
{
    FakeWhoisServer whois(Answer);
    FakeHttpServer rdap([](const FakeHttpServer::Request &request) {
        FakeHttpServer::Response response;
        // The name is taken from the end of the request path, after the last slash, so the answer
        // describes the very domain that was asked about.
        const std::string name = request.target.substr(request.target.rfind('/') + 1);
        response.body = R"({"objectClassName":"domain","ldhName":")" + name
            + R"(","status":["pending delete"],"events":[{"eventAction":"expiration","eventDate":"2027-05-06T00:00:00Z"}]})";
        return response;
    });
    // The section says whois; the flag wins.
    CliFolder folder(whois.Address(), "rdap=http://" + rdap.Address() + "/\r\nmethod=whois\r\n");
    folder.locale.clear(); // reasons in Chinese
    const CliRun run = folder.Run({QStringLiteral("--method"), QStringLiteral("rdap"), QStringLiteral("--ext"),
        QStringLiteral("cn"), QStringLiteral("--quiet"), QStringLiteral("takenone")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const QJsonObject record = QJsonDocument::fromJson(QByteArray::fromStdString(run.out)).object();
    EXPECT_EQ(record.value(QStringLiteral("verdict")).toString(), QStringLiteral("taken")) << run.out;
    EXPECT_EQ(record.value(QStringLiteral("method")).toString(), QStringLiteral("rdap"));
    // The event carries a full timestamp, 2027-05-06T00:00:00Z, and the record keeps the date part
    // alone.
    EXPECT_EQ(record.value(QStringLiteral("expiry")).toString(), QStringLiteral("2027-05-06"));
    // The status "pending delete" leaves the verdict at taken and shows up twice: as a reason in
    // the user's language and as a code that stays the same in any language.
    EXPECT_EQ(record.value(QStringLiteral("reason")).toString(), QStringLiteral("待删除"));
    EXPECT_EQ(record.value(QStringLiteral("reason_code")).toString(), QStringLiteral("pending_delete"));
    EXPECT_EQ(whois.QueryCount(), 0u);
}

// Two digits give the hundred names 00.cn to 99.cn. They are checked once by a single process and
// once by three shards, and both must yield the same names with the same verdicts.
TEST(Cli, ShardsRunThroughGnuParallelGiveTheSingleRunsRecords)
{
    FakeWhoisServer whois([](const std::string &query) {
        // The second character decides: 07, 17 and so on up to 97 are free, ten names of the
        // hundred. A mix of verdicts makes the comparison of the two maps say more than that the
        // names agree.
        return query[1] == '7' ? "No match for \"" + query + "\"\r\n" : RegisteredAnswer(query);
    });
    const CliFolder folder(whois.Address());
    const QStringList rules = {QStringLiteral("--data-dir"), folder.dir.path(), QStringLiteral("--mode"),
        QStringLiteral("sequential"), QStringLiteral("--chars"), QStringLiteral("digits"), QStringLiteral("--length"),
        QStringLiteral("2"), QStringLiteral("--ext"), QStringLiteral("cn"), QStringLiteral("--quiet")};
    // name -> verdict, each name once
    const auto recordsOf = [](const std::string &jsonl, std::map<std::string, std::string> &records) {
        for (const std::string &line : Lines(jsonl)) {
            const QJsonObject record = QJsonDocument::fromJson(QByteArray::fromStdString(line)).object();
            const std::string name = record.value(QStringLiteral("name")).toString().toStdString();
            // emplace reports false when the name is already in the map, so a name that two shards
            // both checked fails here; the comparison of the maps alone would not notice it.
            EXPECT_TRUE(records.emplace(name, record.value(QStringLiteral("verdict")).toString().toStdString()).second)
                << name << " twice";
        }
    };

    // Started without CliFolder::Run because `rules` already carries --data-dir, and the same list
    // is handed to parallel below.
    QProcess single;
    single.start(QStringLiteral(DOMSCOUT_CLI_BINARY), rules);
    ASSERT_TRUE(single.waitForFinished(60000));
    ASSERT_EQ(single.exitCode(), 0);
    std::map<std::string, std::string> whole;
    recordsOf(single.readAllStandardOutput().toStdString(), whole);
    ASSERT_EQ(whole.size(), 100u);

    QProcess parallel;
    // --will-cite keeps parallel's citation notice out of the output, and -j3 runs the three jobs
    // at once.
    QStringList arguments = {QStringLiteral("--will-cite"), QStringLiteral("-j3"), QStringLiteral(DOMSCOUT_CLI_BINARY)};
    arguments += rules;
    // parallel puts each word after ":::" in place of {}, so the jobs get --shard 0/3, 1/3 and
    // 2/3: shards count from zero. It also prints the output of one job at a time, so lines of
    // different shards do not mix.
    arguments += {QStringLiteral("--shard"), QStringLiteral("{}/3"), QStringLiteral(":::"), QStringLiteral("0"),
        QStringLiteral("1"), QStringLiteral("2")};
    parallel.start(QStringLiteral("parallel"), arguments);
    ASSERT_TRUE(parallel.waitForStarted(10000)) << "GNU parallel is part of the set-up (scripts/packages.txt)";
    ASSERT_TRUE(parallel.waitForFinished(60000));
    // parallel's exit code is nonzero when a job fails, so zero stands for three good runs. They
    // share one data folder while running side by side, so a clash between them over a file there
    // would show here.
    ASSERT_EQ(parallel.exitCode(), 0) << parallel.readAllStandardError().toStdString();
    std::map<std::string, std::string> sharded;
    recordsOf(parallel.readAllStandardOutput().toStdString(), sharded);
    EXPECT_EQ(sharded, whole);
}

// Each case pairs a wrong command line with a part of the message it must give. Such a run ends
// with code 2, prints one line on standard error and leaves standard output empty, so a script
// that reads the records gets nothing by mistake.
TEST(Cli, BadFlagsAndValuesGiveOneLineAndCodeTwo)
{
    // Several cases sit just past a limit: -j 0 where 1 is the least, --length 61 where 60 is the
    // most, and --shard 3/3, which is out of range because shards are numbered 0 to 2. The empty
    // list is a call without any argument.
    const std::pair<QStringList, const char *> cases[] = {
        {{QStringLiteral("--bogus")}, "unknown option '--bogus'"},
        {{QStringLiteral("--mode"), QStringLiteral("fancy"), QStringLiteral("x")}, "unknown mode 'fancy'"},
        {{QStringLiteral("--ext"), QStringLiteral("com,xyz"), QStringLiteral("x")}, "unknown extension 'xyz'"},
        {{QStringLiteral("-j"), QStringLiteral("0"), QStringLiteral("x")}, "-j needs a number from 1 to 1000"},
        {{QStringLiteral("--length"), QStringLiteral("61"), QStringLiteral("--mode"), QStringLiteral("random")},
            "--length needs a number from 0 to 60"},
        {{QStringLiteral("--format"), QStringLiteral("xml"), QStringLiteral("x")}, "unknown format 'xml'"},
        {{QStringLiteral("--chars"), QStringLiteral("runes"), QStringLiteral("--mode"), QStringLiteral("random")},
            "unknown character kind 'runes'"},
        {{QStringLiteral("--method"), QStringLiteral("dns"), QStringLiteral("x")}, "unknown method 'dns'"},
        {{QStringLiteral("--dict")}, "--dict needs a file or -"},
        {{QStringLiteral("--shard"), QStringLiteral("3/3"), QStringLiteral("x")}, "--shard needs i/n"},
        {{QStringLiteral("--shard"), QStringLiteral("1"), QStringLiteral("x")}, "--shard needs i/n"},
        {{}, "nothing to check"},
        {{QStringLiteral("--resume=")}, "--resume needs a file"},
        {{QStringLiteral("--state"), QStringLiteral("a"), QStringLiteral("--resume=b")},
            "--state and --resume=FILE name different files"},
        {{QStringLiteral("-o")}, "-o needs a file"},
        {{QStringLiteral("--mode"), QStringLiteral("random"), QStringLiteral("name")}, "NAMEs are only for"},
        {{QStringLiteral("--mode"), QStringLiteral("random"), QStringLiteral("--chars"), QStringLiteral("custom:")},
            "unknown character kind 'custom:'"},
        {{QStringLiteral("--quiet=yes"), QStringLiteral("x")}, "--quiet takes no value"},
        {{QStringLiteral("zone"), QStringLiteral("list"), QStringLiteral("--initials")}, "unknown option '--initials'"},
        {{QStringLiteral("pinyin"), QStringLiteral("--ext"), QStringLiteral("cn")}, "unknown option '--ext'"},
    };
    // These command lines are to be refused before a name is asked, so no fake server is started.
    const CliFolder folder("127.0.0.1:1");
    for (const auto &[arguments, message] : cases) {
        const CliRun run = folder.Run(arguments);
        EXPECT_EQ(run.exitCode, 2) << arguments.join(' ').toStdString();
        EXPECT_NE(run.err.find(message), std::string::npos) << run.err;
        // One line feed means one line: a usage text printed after the message would bury it.
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_TRUE(run.out.empty());
    }
    // Help is no error: it ends with code 0 and goes to standard output, where it can be piped.
    const CliRun help = folder.Run({QStringLiteral("--help")});
    EXPECT_EQ(help.exitCode, 0);
    for (const char *flag : {"--mode", "--dict", "--words", "--chars", "--length", "--prefix", "--suffix", "--repeat",
             "--ext", "--workers", "--fast-dns", "--method", "--shard", "--format", "--data-dir", "--stats", "--quiet"})
        EXPECT_NE(help.out.find(flag), std::string::npos) << flag;
    // The field names come from the table in RecordFormat, so a field added there without a word
    // in the help text fails this test.
    for (const char *field : RecordFormat::kFields)
        EXPECT_NE(help.out.find(field), std::string::npos) << "the record field " << field;
}

// Separates two kinds of mistake. A data folder that does not exist is a wrong command line, code
// 2; a file that cannot be read is a failure of the run, code 1. The whole of standard error is
// compared, so the path, the reason and the program's prefix are all fixed here.
TEST(Cli, AFolderOrFileThatIsNotThereIsNamedAndNoFolderIsMadeForIt)
{
    const CliFolder folder("127.0.0.1:1");
    const QString dir = folder.dir.path();
    // Two levels deep on purpose: had the program made the path for itself, the parent "typo"
    // would stay behind, and that is what the last check of the loop looks for.
    const QString typo = folder.dir.filePath(QStringLiteral("typo/data"));
    const QString nope = folder.dir.filePath(QStringLiteral("nope.txt"));
    const std::string noSuchFolder = "no such folder: " + typo.toStdString();
    // One command line with the environment it runs in. The processes are started by hand because
    // CliFolder::Start would add a --data-dir of its own and so hide what DOMSCOUT_HOME does.
    struct Case {
        QStringList arguments;
        QString home; // DOMSCOUT_HOME; empty: unset
        int exitCode;
        std::string err;
    };
    // The first two cases name the folder that does not exist by flag and by environment and
    // expect the same message. The third goes through the zone subcommand, whose prefix and help
    // hint differ. The last three use a folder that exists, so the file is what fails.
    const Case cases[] = {
        {{QStringLiteral("--data-dir"), typo, QStringLiteral("x")}, {}, 2,
            "domscout-cli: " + noSuchFolder + " (see --help)\n"},
        {{QStringLiteral("x")}, typo, 2, "domscout-cli: " + noSuchFolder + " (see --help)\n"},
        {{QStringLiteral("zone"), QStringLiteral("list"), QStringLiteral("--data-dir"), typo}, {}, 2,
            "domscout-cli zone: " + noSuchFolder + " (see domscout-cli zone --help)\n"},
        {{QStringLiteral("--dict"), nope, QStringLiteral("--state"), QStringLiteral("none")}, dir, 1,
            "domscout-cli: cannot read " + nope.toStdString() + ": file does not exist\n"},
        {{QStringLiteral("--words"), nope, QStringLiteral("--state"), QStringLiteral("none")}, dir, 1,
            "domscout-cli: cannot read " + nope.toStdString() + ": file does not exist\n"},
        {{QStringLiteral("zone"), QStringLiteral("import"), nope, QStringLiteral("--ext"), QStringLiteral("cn")}, dir,
            1, "domscout-cli zone: cannot open the zone file: " + nope.toStdString() + " (file does not exist)\n"},
    };
    for (const Case &c : cases) {
        QProcessEnvironment environment = folder.Environment();
        // A value inherited from the shell that runs the tests would give the cases with an empty
        // `home` a data folder they do not mean to have.
        environment.remove(QStringLiteral("DOMSCOUT_HOME"));
        if (!c.home.isEmpty())
            environment.insert(QStringLiteral("DOMSCOUT_HOME"), c.home);
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(DOMSCOUT_CLI_BINARY), c.arguments);
        ASSERT_TRUE(process.waitForFinished(30000));
        EXPECT_EQ(process.exitCode(), c.exitCode) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(process.readAllStandardError().toStdString(), c.err) << c.arguments.join(' ').toStdString();
        EXPECT_FALSE(QFileInfo::exists(folder.dir.filePath(QStringLiteral("typo"))));
    }
}

// Feeds each value that shell completion offers back into the command line parser. The table and
// the parser are thus held together: a value dropped from one but not the other fails here.
TEST(Cli, EveryValueTheCompletionsOfferIsOneTheFlagTakes)
{
    size_t offered = 0;
    for (const std::string &line : Lines(CliFlagTable())) {
        std::vector<std::string> columns;
        // Splits a row at tabs. The loop condition is tested after a column is stored, so the last
        // column, for which find gives npos, is still added before the loop ends.
        for (size_t start = 0, tab = 0; tab != std::string::npos; start = tab + 1) {
            tab = line.find('\t', start);
            columns.push_back(line.substr(start, tab == std::string::npos ? tab : tab - start));
        }
        ASSERT_EQ(columns.size(), 8u) << line;
        // Taken are rows whose first column is empty and whose sixth says "words" or "extensions".
        // In these the second column is the flag and the seventh holds its values, separated by
        // blanks.
        if (!columns[0].empty() || (columns[5] != "words" && columns[5] != "extensions"))
            continue;
        // The blank added at the end closes the last value, so the loop treats it like the others.
        std::string words = columns[6] + " ";
        for (size_t start = 0, blank = 0; (blank = words.find(' ', start)) != std::string::npos; start = blank + 1) {
            // custom: is completed as far as the colon; the characters are the user's.
            const std::string word = words.substr(start, blank - start) + (words[blank - 1] == ':' ? "ab" : "");
            std::string error;
            // With --help on the line the parser does not ask for a name to check, so a failure
            // points to the value and not to an incomplete command.
            EXPECT_TRUE(ParseCommandLine({columns[1], word, "--help"}, error))
                << columns[1] << " " << word << ": " << error;
            ++offered;
        }
    }
    // A lower bound on the values tried. Without it a change of the table's columns could make the
    // loop skip all rows and the test would pass on nothing.
    EXPECT_GT(offered, 40u);
}

// Checks the order flag, settings file, default without starting a process: the arguments go
// through ParseCommandLine, and ConfigForRun merges the result with the settings that TDM_Common
// reads from the folder.
TEST(Cli, EachSettingComesFromItsFlagElseTheSettingsFileElseItsDefault)
{
    // Stays without a domscout.ini, so the values expected for it are the defaults: 10 workers, no
    // fast DNS check, zones in use and at most 7 days old.
    QTemporaryDir empty;
    QTemporaryDir withFile;
    WriteFileAtomically(withFile.filePath(QStringLiteral("domscout.ini")),
        "[Application]\r\nThreadCount=7\r\nFastCheck=1\r\n[Zone]\r\nEnabled=0\r\nMaxAgeDays=3\r\n");
    const QString zones = QStringLiteral("/flag/zones");
    struct Case {
        // Held by reference, since a QTemporaryDir cannot be copied. The trace text below also
        // tells the two folders apart by their address.
        const QTemporaryDir &folder;
        std::vector<std::string> flags;
        int32_t workers;
        bool fastDns;
        bool zonePrefilter;
        bool zonesFromFlag;
        int32_t zoneMaxAgeDays;
    };
    // In the fourth row zone flags turn the prefilter on although the file says Enabled=0, and 12
    // workers and 30 days beat the file's 7 and 3. In the fifth --no-zone keeps it off even beside
    // --zone-dir, while the folder given is still passed on.
    const Case cases[] = {
        {empty, {}, 10, false, true, false, 7},
        {empty, {"--fast-dns", "--no-zone"}, 10, true, false, false, 7},
        {withFile, {}, 7, true, false, false, 3},
        {withFile, {"-j", "12", "--zone-dir", zones.toStdString(), "--zone-max-age", "30"}, 12, true, true, true, 30},
        {withFile, {"--no-zone", "--zone-dir", zones.toStdString()}, 7, true, false, true, 3},
    };
    for (const Case &test : cases) {
        std::vector<std::string> arguments = test.flags;
        arguments.insert(arguments.end(), {"--ext", "cn", "name"});
        SCOPED_TRACE(testing::PrintToString(arguments) + (&test.folder == &withFile ? " over a settings file" : ""));
        std::string error;
        const std::optional<CliOptions> options = ParseCommandLine(arguments, error);
        ASSERT_TRUE(options) << error;
        const TDM_Common dm(test.folder.path());
        const RunConfig config = ConfigForRun(options->config, dm, *options);
        EXPECT_EQ(config.workers, test.workers);
        EXPECT_EQ(config.fastDns, test.fastDns);
        EXPECT_EQ(config.zonePrefilter, test.zonePrefilter);
        // Without the flag the zones are looked for in the "zones" folder of the data folder.
        EXPECT_EQ(config.zoneFolder, test.zonesFromFlag ? zones : ZoneFolderOf(test.folder.path()));
        EXPECT_EQ(config.zoneMaxAgeDays, test.zoneMaxAgeDays);
        EXPECT_EQ(config.extensions, std::vector<std::string>{"cn"}); // the rules pass through
        EXPECT_EQ(config.singleName, "name");
    }
}

// One run reads labels from standard input and writes JSONL, the default when the output is not a
// terminal; the other takes names as arguments and writes CSV.
TEST(Cli, ADictionaryFromStandardInputBecomesJsonlAndNamesBecomeCsv)
{
    FakeWhoisServer whois(Answer);
    const CliFolder folder(whois.Address());
    const CliRun jsonl
        = folder.Run({QStringLiteral("--dict"), QStringLiteral("-"), QStringLiteral("--ext"), QStringLiteral("cn")},
            "freeone\ntakenone\nbad name\n");
    // The line "bad name" holds a blank and cannot be a label. It is skipped and counted, and the
    // run still ends with code 0, so one bad line does not spoil a long dictionary.
    ASSERT_EQ(jsonl.exitCode, 0) << jsonl.err;
    std::map<std::string, QJsonObject> records;
    for (const std::string &line : Lines(jsonl.out)) {
        const QJsonObject record = QJsonDocument::fromJson(QByteArray::fromStdString(line)).object();
        // Keyed by name because three workers finish in no fixed order.
        records[record.value(QStringLiteral("name")).toString().toStdString()] = record;
    }
    ASSERT_EQ(records.size(), 2u) << jsonl.out;
    const QJsonObject &free = records.at("freeone.cn");
    EXPECT_EQ(free.value(QStringLiteral("verdict")).toString(), QStringLiteral("free"));
    EXPECT_EQ(free.value(QStringLiteral("ext")).toString(), QStringLiteral("cn"));
    EXPECT_EQ(free.value(QStringLiteral("method")).toString(), QStringLiteral("whois"));
    EXPECT_EQ(free.value(QStringLiteral("server")).toString().toStdString(), whois.Address());
    EXPECT_EQ(free.value(QStringLiteral("expiry")).toString(), QString());
    // The closing Z marks the time of the check as UTC, so records from different machines can be
    // compared.
    EXPECT_TRUE(free.value(QStringLiteral("checked_at")).toString().endsWith(QLatin1Char('Z')));
    EXPECT_EQ(records.at("takenone.cn").value(QStringLiteral("verdict")).toString(), QStringLiteral("taken"));
    EXPECT_NE(jsonl.err.find("skipped 1"), std::string::npos) << jsonl.err;

    const CliRun csv = folder.Run({QStringLiteral("--format"), QStringLiteral("csv"), QStringLiteral("--ext"),
        QStringLiteral("cn"), QStringLiteral("--quiet"), QStringLiteral("freex"), QStringLiteral("takeny")});
    ASSERT_EQ(csv.exitCode, 0) << csv.err;
    std::vector<std::string> lines = Lines(csv.out);
    ASSERT_EQ(lines.size(), 3u) << csv.out;
    EXPECT_EQ(lines[0], "name,ext,verdict,reason,expiry,method,server,checked_at,unicode,reason_code");
    // Sorting starts at the second line so that the header keeps its place; the records may arrive
    // in either order.
    std::sort(lines.begin() + 1, lines.end());
    // The two empty fields after the verdict are the reason and the expiry date. The line goes on
    // with the time of the check, which changes from run to run, so the start alone is compared.
    EXPECT_TRUE(lines[1].starts_with("freex.cn,cn,free,,,whois," + whois.Address() + ",")) << lines[1];
    EXPECT_TRUE(lines[2].starts_with("takeny.cn,cn,taken,,,whois,")) << lines[2];
    EXPECT_TRUE(csv.err.empty()) << csv.err; // --quiet
}

// Labels beyond ASCII must reach the server in their encoded form. The third name joins a Latin
// letter with a Hebrew one; the rules for labels that run in both directions forbid this, so it is
// skipped and no query is made for it.
TEST(Cli, NamesInAnyScriptAreAskedAsTheirUtf8IdnAndABinaryDictionaryIsRefused)
{
    FakeWhoisServer whois(Answer);
    const CliFolder folder(whois.Address());
    const CliRun run = folder.Run({QStringLiteral("--ext"), QStringLiteral("cn"), QStringLiteral("café"),
        QStringLiteral("пример"), QStringLiteral("a\u05D0")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::vector<std::string> queries = whois.Queries();
    // Queries arrive in the order in which the workers send them, so they are sorted before the
    // comparison.
    std::sort(queries.begin(), queries.end());
    EXPECT_EQ(queries, (std::vector<std::string>{"xn--caf-dma.cn", "xn--e1afmkfd.cn"}));
    EXPECT_NE(run.err.find("skipped 1"), std::string::npos) << run.err;

    // The length 8 is given because the text holds a zero byte, at which a plain C string would
    // end; the bytes after it would then never reach the program.
    const CliRun binary
        = folder.Run({QStringLiteral("--dict"), QStringLiteral("-"), QStringLiteral("--ext"), QStringLiteral("cn")},
            QByteArray("a\nb\0c\nd\n", 8));
    EXPECT_EQ(binary.exitCode, 1);
    EXPECT_NE(binary.err.find("cannot read standard input"), std::string::npos) << binary.err;
    // Still the two queries of the first run: the good words ahead of the zero byte were not asked
    // either, so a refused dictionary leaves no half-done work.
    EXPECT_EQ(whois.Queries().size(), 2u);
}

// With canary=none no proof stands between a server's odd answers and the
// records: an echo of the query is no record of the name, and a GBK answer
// cut inside its last character still shows the free phrase whois.ini gives
// in UTF-8.
TEST(Cli, WithoutCanariesAnEchoOfTheQueryDecidesNothing)
{
    const std::string gbkQuery = "\xB2\xE9\xD1\xAF";                                         // 查询
    const std::string gbkNotRegistered = "\xB8\xC3\xD3\xF2\xC3\xFB\xCE\xB4\xD7\xA2\xB2\xE1"; // 该域名未注册
    // Three kinds of answer, chosen by the label. "echo" gets its own query back with some terms
    // of use, "free" gets the GBK phrase followed by a lone first byte of a two-byte character,
    // and anything else is registered.
    FakeWhoisServer whois([&](const std::string &query) {
        if (query.starts_with("echo"))
            return "% Query: " + query + "\r\n% Terms of use: see the registry's site\r\n";
        if (query.starts_with("free"))
            return gbkQuery + ": " + query + "\r\n" + gbkNotRegistered + "\xB8";
        return RegisteredAnswer(query);
    });
    const CliFolder folder(whois.Address());
    // Replaces the whois.ini that the constructor wrote, because here the free phrase is Chinese
    // and stored as UTF-8, while the server sends it as GBK.
    WriteFileAtomically(folder.dir.filePath(QStringLiteral("whois.ini")),
        "[cn]\r\ncount=1\r\nwhois_0=" + whois.Address() + "\r\ntoken_0=该域名未注册\r\ncanary=none\r\n");
    // With a single try the echo is left undecided at once instead of being asked again. The file
    // takes the place of the constructor's, so its ThreadCount is gone as well.
    WriteFileAtomically(folder.dir.filePath(QStringLiteral("domscout.ini")), "[Application]\r\nMaxTries=1\r\n");
    const CliRun run
        = folder.Run({QStringLiteral("--ext"), QStringLiteral("cn"), QStringLiteral("--state"), QStringLiteral("none"),
            QStringLiteral("--quiet"), QStringLiteral("echo"), QStringLiteral("free"), QStringLiteral("taken")});
    // Code 4 comes from echo.cn, which stays unknown; the two decided names alone would give 0.
    EXPECT_EQ(run.exitCode, 4) << run.err;
    std::map<std::string, std::pair<std::string, std::string>> verdicts;
    for (const std::string &line : Lines(run.out)) {
        const QJsonObject record = QJsonDocument::fromJson(QByteArray::fromStdString(line)).object();
        verdicts[record.value(QStringLiteral("name")).toString().toStdString()]
            = {record.value(QStringLiteral("verdict")).toString().toStdString(),
                record.value(QStringLiteral("reason_code")).toString().toStdString()};
    }
    // Both verdict and code are compared: an echo must end as "unreadable" and not as free or
    // taken, since the name in it proves nothing.
    EXPECT_EQ(verdicts,
        (std::map<std::string, std::pair<std::string, std::string>>{
            {"echo.cn", {"unknown", "unreadable"}},
            {"free.cn", {"free", ""}},
            {"taken.cn", {"taken", ""}},
        }))
        << run.out;
}

// Compares the summary on standard error with the file that --stats writes, then checks that
// --quiet silences the first without touching the second.
TEST(CliRegistries, TheEndSummarisesEachRegistryAndStatsWritesItsFigures)
{
    FakeWhoisServer whois(Answer);
    const CliFolder folder(whois.Address());
    const QString stats = folder.dir.filePath(QStringLiteral("stats.json"));
    const CliRun run = folder.Run({QStringLiteral("--ext"), QStringLiteral("cn"), QStringLiteral("--stats"), stats,
        QStringLiteral("freeone"), QStringLiteral("takenone")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::string json;
    ASSERT_TRUE(ReadWholeFile(stats, json));
    const QJsonArray registries = QJsonDocument::fromJson(QByteArray::fromStdString(json))
                                      .object()
                                      .value(QStringLiteral("registries"))
                                      .toArray();
    ASSERT_EQ(registries.size(), 1) << json;
    const QJsonObject cn = registries.at(0).toObject();
    EXPECT_EQ(cn.value(QStringLiteral("registry")).toString(), QStringLiteral("cn"));
    EXPECT_EQ(cn.value(QStringLiteral("server")).toString().toStdString(), whois.Address());
    EXPECT_EQ(cn.value(QStringLiteral("state")).toString(), QStringLiteral("healthy"));
    // Checks that the key is there and holds a number, which is what isDouble means for any JSON
    // number. The amounts depend on timing and are left open.
    for (const char *key : {"answers", "throttled", "failures", "undecided", "gap_ms", "base_gap_ms"})
        EXPECT_TRUE(cn.value(QLatin1String(key)).isDouble()) << key;

    const std::vector<std::string> lines = Lines(run.err);
    // The heading is found by "registry" and two blanks, the gap between columns, so a message
    // that merely starts with the word is not taken for it. The row below it must then be cn's.
    const auto heading = std::find_if(
        lines.begin(), lines.end(), [](const std::string &line) { return line.starts_with("registry  "); });
    // Asserted before `heading + 1` is formed, which would be out of range if the heading were not
    // found.
    ASSERT_NE(heading, lines.end()) << run.err;
    ASSERT_NE(heading + 1, lines.end());
    EXPECT_TRUE((heading + 1)->starts_with("cn ")) << run.err;
    EXPECT_NE((heading + 1)->find(whois.Address() + "  healthy"), std::string::npos) << run.err;

    // Quiet: the file, and nothing on standard error.
    QFile::remove(stats);
    const CliRun quiet = folder.Run({QStringLiteral("--ext"), QStringLiteral("cn"), QStringLiteral("--quiet"),
        QStringLiteral("--stats"), stats, QStringLiteral("freeone")});
    EXPECT_EQ(quiet.exitCode, 0);
    EXPECT_TRUE(quiet.err.empty()) << quiet.err;
    EXPECT_TRUE(QFile::exists(stats));

    // The folder for the figures does not exist, so writing them must fail. The name itself can be
    // checked, yet the run ends with code 1, and the one line it prints shows even under --quiet.
    const CliRun unwritable = folder.Run(
        {QStringLiteral("--ext"), QStringLiteral("cn"), QStringLiteral("--quiet"), QStringLiteral("--stats"),
            folder.dir.filePath(QStringLiteral("no-such-folder/stats.json")), QStringLiteral("freeone")});
    EXPECT_EQ(unwritable.exitCode, 1);
    EXPECT_NE(unwritable.err.find("domscout-cli: cannot write "), std::string::npos) << unwritable.err;
    EXPECT_EQ(std::count(unwritable.err.begin(), unwritable.err.end(), '\n'), 1) << unwritable.err;
}

// Builds reports by hand and compares the whole table, blanks included, so a change in column
// width, order or alignment shows up here.
TEST(CliRegistries, TheSummaryHasOneLinePerRegistryAlignedOnATerminal)
{
    // No registry gives no text at all, not a heading over an empty table.
    EXPECT_EQ(RegistrySummaryText({}), "");
    TRegistryReport cn = Report("cn", "whois.cnnic.cn", RegistryState::Healthy);
    cn.answers = 1200;
    cn.undecided = 3;
    // The pace is the inverse of the gap: 1000 ms divided by 250 ms gives the 4/s of the first
    // row. The other two reports set no gap and show "-".
    cn.gapMs = 250;
    TRegistryReport rdap = Report("rdap.example.org", "rdap.example.org", RegistryState::Down);
    rdap.problem = "canary answered \"free\" for a registered name";
    // A Chinese character takes two columns.
    const TRegistryReport chinese = Report("中国", "cwhois.cnnic.cn", RegistryState::Throttled);
    // "rdap.example.org" is the widest entry of the first column with 16 places, and two blanks
    // follow it. The Chinese name fills 4 places and so gets 14 blanks; counting bytes or
    // characters would shift the rest of its row.
    EXPECT_EQ(RegistrySummaryText({cn, rdap, chinese}),
        "registry          server            state      answers  undecided  pace  problem\n"
        "cn                whois.cnnic.cn    healthy       1200          3   4/s\n"
        "rdap.example.org  rdap.example.org  down             0          0     -  canary answered \"free\" for a "
        "registered name\n"
        "中国              cwhois.cnnic.cn   throttled        0          0     -\n");

    // No table text can move the cursor or start a line of its own.
    TRegistryReport hostile = Report("x\x1B[2J", "whois\x1B]0;t\x07.example", RegistryState::Failing);
    // A line feed inside the problem must come out as the four characters \x0A. The real line feed
    // at the end of the expected piece is the one that closes the row.
    hostile.problem = "line\nbreak";
    const std::string text = RegistrySummaryText({hostile});
    EXPECT_EQ(text.find('\x1B'), std::string::npos) << text;
    EXPECT_NE(text.find("whois\\x1B]0;t\\x07.example"), std::string::npos) << text;
    EXPECT_NE(text.find("line\\x0Abreak\n"), std::string::npos) << text;
}

// The clock is passed in, so the test states the ten seconds instead of waiting for them.
TEST(CliConventions, TheProgressTextSaysDoneTotalRateAndTimeLeft)
{
    using namespace std::chrono_literals;
    const TRunProgress::Clock::time_point start{};
    // The third case traces the long form: 20 names in 10 seconds are 2/s, the 39980 left need
    // 19990 seconds, and that is 5h33m10s. Without a total there is neither a slash nor a time
    // left.
    const struct {
        std::optional<int64_t> total;
        int64_t doneAfter10s;
        std::string text;
    } cases[] = {
        {std::nullopt, 50, "50 5/s"}, {100, 50, "50/100 5/s ETA 0m10s"}, {40000, 20, "20/40000 2/s ETA 5h33m10s"},
        {100, 0, "0/100 0/s"}, // no rate yet, so no time left
    };
    for (const auto &c : cases) {
        TRunProgress progress;
        progress.Start(c.total, start);
        progress.Update(c.doneAfter10s, start + 10s);
        EXPECT_EQ(ProgressText(progress), c.text);
    }
}

// Asks for 10 workers under a low limit for open files and expects the program to lower the
// number, say so a single time and still check both names.
TEST(CliRegistries, FewerWorkersThanAskedForBecauseOfTheOpenFileLimitIsSaidOnce)
{
    FakeWhoisServer whois(Answer);
    const CliFolder folder(whois.Address());
    // `setLimit` runs in the shell before the program replaces it.
    const auto runUnder = [&](const QString &setLimit) {
        // In "sh -c" the word after the script becomes $0, here the program, and the rest becomes
        // "$@". exec puts the program in the shell's place, so it inherits the limit and its exit
        // code is the process's own.
        QProcess process;
        process.setProcessEnvironment(folder.Environment());
        process.start(QStringLiteral("sh"),
            {QStringLiteral("-c"), setLimit + QStringLiteral("; exec \"$0\" \"$@\""),
                QStringLiteral(DOMSCOUT_CLI_BINARY), QStringLiteral("--data-dir"), folder.dir.path(),
                QStringLiteral("-j"), QStringLiteral("10"), QStringLiteral("--ext"), QStringLiteral("cn"),
                QStringLiteral("freeone"), QStringLiteral("freetwo")});
        process.waitForFinished(60000);
        return CliRun{process.exitCode(), process.readAllStandardOutput().toStdString(),
            process.readAllStandardError().toStdString()};
    };
    const CliRun capped = runUnder(QStringLiteral("ulimit -n 48"));
    ASSERT_EQ(capped.exitCode, 0) << capped.err;
    // 48 descriptors leave room for 4 of the 10 workers asked for. The number depends on how many
    // files the program needs apart from its workers, so a change there can move it.
    const std::string said = "domscout-cli: only 4 workers: the open-file limit (ulimit -n) is 48\n";
    ASSERT_NE(capped.err.find(said), std::string::npos) << capped.err;
    // The first and the last place where the text is found are the same, so it was printed once
    // and not by each worker.
    EXPECT_EQ(capped.err.find(said), capped.err.rfind(said)) << capped.err;
    EXPECT_EQ(Lines(capped.out).size(), 2u);

    // `true` changes nothing, so this run shows that the message stays away when there is room for
    // 10 workers.
    const CliRun roomy = runUnder(QStringLiteral("true")); // the limit the tests run under
    ASSERT_EQ(roomy.exitCode, 0) << roomy.err;
    EXPECT_EQ(roomy.err.find("only"), std::string::npos) << roomy.err;
}

// The server takes queries and gives no answer, so at the time of the signal three names are asked
// and none is decided. The run must not report them as anything: standard output stays empty, and
// the names wait in the state.
TEST(Cli, SigintStopsCleanlyWithCodeThreeAndReportsNothingInFlight)
{
    FakeWhoisServer whois;
    whois.SetDelayMs(FakeWhoisServer::NeverAnswer);
    const CliFolder folder(whois.Address());
    std::unique_ptr<QProcess> process(folder.Start({QStringLiteral("--ext"), QStringLiteral("cn"), QStringLiteral("a"),
        QStringLiteral("b"), QStringLiteral("c")}));
    const QDeadlineTimer deadline(20000);
    // The signal may go out once all three queries have arrived; sooner, it could hit the program
    // before it handles SIGINT. The deadline keeps a broken run from hanging the test.
    while (whois.QueryCount() < 3 && !deadline.hasExpired())
        QThread::msleep(10);
    ASSERT_EQ(whois.QueryCount(), 3u);
    ::kill(static_cast<pid_t>(process->processId()), SIGINT);
    ASSERT_TRUE(process->waitForFinished(20000));
    // A normal exit means that the program handled the signal and shut down by itself. Being ended
    // by it would count as a crash here.
    EXPECT_EQ(process->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process->exitCode(), 3);
    EXPECT_TRUE(process->readAllStandardOutput().isEmpty());
    const std::string err = process->readAllStandardError().toStdString();
    // The message names the state file and a command that can be run as it is. The state lies at
    // the default place, so --resume needs no file name.
    EXPECT_NE(err.find("interrupted; the run's state is in "
                  + folder.dir.filePath(QStringLiteral("domscout-cli.state.json")).toStdString()
                  + "; go on with: domscout-cli --data-dir " + folder.dir.path().toStdString() + " --resume"),
        std::string::npos)
        << err;
}

// Calls the writer directly with a reason that holds a comma, quotes, a line feed and a backslash,
// the characters that either format has to treat in some way.
TEST(Cli, CsvAndJsonFieldsAreQuotedAndACsvFormulaIsText)
{
    TDecidedName name;
    name.domainName = "a.cn";
    name.ext = "cn";
    name.reason = "x,\"y\"\n\\";
    name.method = DecidedBy::Whois;
    // CSV puts such a field in quotes and doubles the quotes inside it, while the backslash and
    // the line feed stay as they are. The verdict was not set and reads "unknown".
    EXPECT_TRUE(TRecordWriter::Record(name, CliOptions::Format::Csv)
                    .starts_with("a.cn,cn,unknown,\"x,\"\"y\"\"\n\\\",,whois,"));
    // For JSON the record is parsed again and the value compared, so the test does not depend on
    // which of the allowed escapes the writer uses.
    const QJsonObject record
        = QJsonDocument::fromJson(QByteArray::fromStdString(TRecordWriter::Record(name, CliOptions::Format::Jsonl)))
              .object();
    EXPECT_EQ(record.value(QStringLiteral("reason")).toString(), QStringLiteral("x,\"y\"\n\\"));
    // --format csv writes what a spreadsheet opens: a formula arrives as text.
    name.reason = "=1+1";
    // "=" and "@" at the start of a field make a spreadsheet read it as a formula, so an
    // apostrophe goes before each. The three commas at the end separate the empty time, Unicode
    // name and reason code.
    name.server = "@host";
    EXPECT_EQ(TRecordWriter::Record(name, CliOptions::Format::Csv), "a.cn,cn,unknown,'=1+1,,whois,'@host,,,");
}

TEST(Cli, TextRecordsShowControlCharactersEscaped)
{
    // Printed raw, the line feed would make the name look like two records, and the escape
    // sequence would set the terminal's title. Both must come out as visible text on one line.
    const TDecidedName name{.domainName = "a.cn\nd.cn", .ext = "cn", .reason = "\x1B]0;owned\x07"};
    EXPECT_EQ(TRecordWriter::Record(name, CliOptions::Format::Text), "a.cn\\x0Ad.cn  unknown  (\\x1B]0;owned\\x07)");
}

namespace {

// Records of a JSONL output: name -> how many times.
void CountRecords(const std::string &jsonl, std::map<std::string, int> &seen)
{
    // Counts are added to `seen` and not reset, so a test can pass in the output of a run and then
    // of its continuation; a name reported by both ends up at 2.
    for (const std::string &line : Lines(jsonl)) {
        if (line.empty())
            continue;
        // A line cut short does not parse and is counted under the empty name, which would push a
        // test's total of 1000 to 1001. Half-written records are noticed that way.
        const QJsonObject record = QJsonDocument::fromJson(QByteArray::fromStdString(line)).object();
        ++seen[record.value(QStringLiteral("name")).toString().toStdString()];
    }
}

// The names 000.cn to 999.cn, checked by two workers. Answer reports them all as registered, since
// none starts with "free". The value of --mode must stay at index 1, where one of the tests
// replaces it.
const QStringList kThousandNames = {QStringLiteral("--mode"), QStringLiteral("sequential"), QStringLiteral("--chars"),
    QStringLiteral("digits"), QStringLiteral("--length"), QStringLiteral("3"), QStringLiteral("--ext"),
    QStringLiteral("cn"), QStringLiteral("-j"), QStringLiteral("2"), QStringLiteral("--quiet")};

} // namespace

// Interrupts a run of a thousand names partway, resumes it from the state and counts the records
// of both parts. A name counted twice was reported again; in sequential mode a total below 1000
// means that one was lost.
TEST(CliResume, AfterSigintTheResumedRunReportsEveryNameExactlyOnce)
{
    // Random runs keep the labels they drew: the resumed run draws others.
    for (const char *mode : {"sequential", "random"}) {
        FakeWhoisServer whois(Answer);
        // Slows the server a little, so that the signal arrives well before the thousandth name.
        whois.SetDelayMs(5);
        const CliFolder folder(whois.Address());
        const QString state = folder.dir.filePath(QStringLiteral("domscout-cli.state.json"));
        QStringList rules = kThousandNames;
        rules[1] = QString::fromLatin1(mode);
        std::unique_ptr<QProcess> first(folder.Start(rules));
        const QDeadlineTimer deadline(20000);
        // waitForReadyRead serves as the pause because it also empties the pipe; a program blocked
        // on a full pipe would send no more queries.
        while (whois.QueryCount() < 200 && !deadline.hasExpired())
            first->waitForReadyRead(10);
        ::kill(static_cast<pid_t>(first->processId()), SIGINT);
        ASSERT_TRUE(first->waitForFinished(20000));
        EXPECT_EQ(first->exitCode(), 3) << mode;
        ASSERT_TRUE(QFile::exists(state)) << mode;
        std::map<std::string, int> seen;
        CountRecords(first->readAllStandardOutput().toStdString(), seen);
        // The two bounds make sure that the signal really fell in the middle. A run that had
        // finished, or had hardly begun, would prove nothing about resuming.
        EXPECT_GT(seen.size(), 100u) << mode;
        EXPECT_LT(seen.size(), 900u) << mode;

        // Neither mode nor names are given: --resume takes the rules from the state, and -j and
        // --quiet are the sort of flags that may be given anew.
        const CliRun second = folder.Run(
            {QStringLiteral("--resume"), QStringLiteral("-j"), QStringLiteral("2"), QStringLiteral("--quiet")});
        ASSERT_EQ(second.exitCode, 0) << mode << ": " << second.err;
        CountRecords(second.out, seen);
        if (std::string(mode) == "sequential")
            EXPECT_EQ(seen.size(), 1000u);
        else
            EXPECT_GT(seen.size(), 900u); // a random run ends when its draws keep repeating
        // A record written before the signal must not be written again, and one written after the
        // resume must be new, so each count is exactly 1.
        EXPECT_TRUE(std::all_of(seen.begin(), seen.end(), [](const auto &entry) { return entry.second == 1; })) << mode;
        EXPECT_FALSE(QFile::exists(state)) << mode; // finished: nothing left to go on with
        EXPECT_FALSE(QFile::exists(state + QStringLiteral(".drawn"))) << mode;
    }
}

// SIGKILL leaves the program no time to save anything, so the resumed run starts from whichever
// state was written last. Names decided after that state may be reported again, but none may be
// left out.
TEST(CliResume, AfterAKillNoNameIsSkipped)
{
    // Killed before the first periodic state, and after one.
    for (const bool afterAState : {false, true}) {
        FakeWhoisServer whois(Answer);
        // At 10 ms for an answer and two workers a thousand names need at least five seconds,
        // which leaves time for a state to be written during the run.
        whois.SetDelayMs(10);
        const CliFolder folder(whois.Address());
        const QString state = folder.dir.filePath(QStringLiteral("domscout-cli.state.json"));
        std::unique_ptr<QProcess> first(folder.Start(kThousandNames));
        const QDeadlineTimer deadline(30000);
        // Waiting reads the records meanwhile: a full pipe would hold the program.
        const auto pause = [&] { first->waitForReadyRead(5); };
        const auto waitForQueries = [&](size_t count) {
            while (whois.QueryCount() < count && !deadline.hasExpired())
                pause();
        };
        waitForQueries(100);
        // How many queries the server had seen when the state appeared; it marks where repeats may
        // begin. It stays 0 in the round that kills before such a state.
        size_t askedAtState = 0;
        if (afterAState) {
            // The state written at the start, then one written by the run.
            while (!QFile::exists(state) && !deadline.hasExpired())
                pause();
            // The time of the state written at the start. A later time on the same path shows that
            // the running program has replaced it, which is the moment the loop below waits for.
            const QDateTime written = QFileInfo(state).lastModified();
            while (QFileInfo(state).lastModified() == written && !deadline.hasExpired())
                pause();
            ASSERT_FALSE(deadline.hasExpired());
            askedAtState = whois.QueryCount();
            // A hundred further queries make sure that some names were decided after the state, so
            // the kill has something to put at risk.
            waitForQueries(askedAtState + 100);
        }
        ::kill(static_cast<pid_t>(first->processId()), SIGKILL);
        ASSERT_TRUE(first->waitForFinished(20000));
        std::map<std::string, int> seen;
        // What the program had written to the pipe before it died can still be read, and those
        // records count as delivered.
        CountRecords(first->readAllStandardOutput().toStdString(), seen);
        const size_t beforeKill = seen.size();
        // Had all thousand names come out before the kill, there would be nothing left to resume.
        ASSERT_LT(beforeKill, 1000u) << afterAState;

        const CliRun second = folder.Run({QStringLiteral("--resume"), QStringLiteral("--quiet")});
        ASSERT_EQ(second.exitCode, 0) << afterAState << ": " << second.err;
        CountRecords(second.out, seen);
        EXPECT_EQ(seen.size(), 1000u) << afterAState;
        // Only what was decided after the last state may come twice.
        size_t twice = 0;
        for (const auto &[name, times] : seen)
            twice += times > 1 ? 1 : 0;
        if (afterAState) {
            // At most the names decided after the state may repeat: beforeKill - askedAtState,
            // with 200 to spare for timing. With 500 records and 400 queries at the state, up to
            // 300 repeats pass. The terms are added on both sides because the difference of two
            // unsigned numbers could wrap.
            EXPECT_LE(twice + askedAtState, beforeKill + 200) << twice << " of " << beforeKill;
        }
    }
}

// A state that cannot be used is an error, code 1, and must stay byte for byte as it was: it may
// belong to another version of the program, which can still go on with it.
TEST(CliResume, ABrokenOrForeignStateFileIsRefusedAndLeftInPlace)
{
    const CliFolder folder("127.0.0.1:1");
    const QString state = folder.dir.filePath(QStringLiteral("domscout-cli.state.json"));
    // The first text is sound JSON with the right format name and a version number of its own; the
    // second is not JSON at all. The two must give different messages.
    const std::pair<std::string, const char *> cases[] = {
        {"{\"format\":\"domscout-run-state\",\"version\":99}", "another version"},
        {"{ not json", "broken"},
    };
    for (const auto &[bytes, message] : cases) {
        WriteFileAtomically(state, bytes);
        const CliRun run = folder.Run({QStringLiteral("--resume")});
        EXPECT_EQ(run.exitCode, 1) << run.err;
        EXPECT_NE(run.err.find(message), std::string::npos) << run.err;
        std::string kept;
        ASSERT_TRUE(ReadWholeFile(state, kept));
        EXPECT_EQ(kept, bytes);
    }
    // A resumed run takes its names from the state, so a name beside --resume contradicts it and
    // is a usage error, code 2, found before the broken state matters.
    EXPECT_EQ(folder.Run({QStringLiteral("--resume"), QStringLiteral("name")}).exitCode, 2);
}

// Follows a zone from import through listing to use: the file is turned into an index, the index
// is listed with its age, and a run decides the name found in it without asking the server.
TEST(CliZone, AnImportedZoneDecidesItsNamesWithoutAQueryAndIsListedWithItsAge)
{
    FakeWhoisServer whois(Answer);
    CliFolder folder(whois.Address());
    folder.locale.clear(); // the zone's age and the records' reasons in Chinese
    const QString zone = folder.dir.filePath(QStringLiteral("cn.zone"));
    // The name has two NS records, yet the import reports one name: records of the same label are
    // counted together.
    WriteFileAtomically(zone, "$ORIGIN cn.\ninzone IN NS ns1.example.cn.\ninzone IN NS ns2.example.cn.\n");
    const QString zones = folder.dir.filePath(QStringLiteral("my-zones"));
    // Runs the zone subcommand without --data-dir, so that --zone-dir alone says where the index
    // is written and read. CliFolder::Run would add the data folder.
    const auto zoneCommand = [&folder](const QStringList &arguments) {
        QProcess process;
        process.setProcessEnvironment(folder.Environment());
        process.start(QStringLiteral(DOMSCOUT_CLI_BINARY), QStringList{QStringLiteral("zone")} + arguments);
        process.waitForFinished(60000);
        return CliRun{process.exitCode(), process.readAllStandardOutput().toStdString(),
            process.readAllStandardError().toStdString()};
    };
    // The extension is given with a leading dot here, and the import takes it as cn.
    const CliRun imported = zoneCommand({QStringLiteral("import"), zone, QStringLiteral("--ext"), QStringLiteral(".cn"),
        QStringLiteral("--zone-dir"), zones});
    ASSERT_EQ(imported.exitCode, 0) << imported.err;
    EXPECT_NE(imported.out.find("cn: 1 names"), std::string::npos) << imported.out;
    const CliRun listed = zoneCommand({QStringLiteral("list"), QStringLiteral("--zone-dir"), zones});
    EXPECT_EQ(listed.exitCode, 0);
    EXPECT_NE(listed.out.find("cn"), std::string::npos) << listed.out;
    // The zone is younger than a day, so ZoneAgeText gives its age in hours and not in days.
    EXPECT_NE(listed.out.find("小时"), std::string::npos) << listed.out; // its age
    // The same file offered as a com zone. Its origin is cn, so the import is refused; otherwise
    // names of cn would decide names of com.
    const CliRun foreign = zoneCommand({QStringLiteral("import"), zone, QStringLiteral("--ext"), QStringLiteral("com"),
        QStringLiteral("--zone-dir"), zones});
    EXPECT_EQ(foreign.exitCode, 1);
    EXPECT_NE(foreign.err.find("domscout-cli zone:"), std::string::npos);
    EXPECT_EQ(zoneCommand({QStringLiteral("import"), zone}).exitCode, 2); // no --ext

    // One name that the index holds and one that it does not. The second has to go to the server,
    // since a name that is absent from a zone need not be free.
    const CliRun run = folder.Run(
        {QStringLiteral("--ext"), QStringLiteral("cn"), QStringLiteral("--zone-dir"), zones, QStringLiteral("--quiet"),
            QStringLiteral("--format"), QStringLiteral("jsonl"), QStringLiteral("inzone"), QStringLiteral("freeone")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::map<std::string, QJsonObject> records;
    for (const std::string &line : Lines(run.out)) {
        const QJsonObject record = QJsonDocument::fromJson(QByteArray::fromStdString(line)).object();
        records[record.value(QStringLiteral("name")).toString().toStdString()] = record;
    }
    EXPECT_EQ(records["inzone.cn"].value(QStringLiteral("method")).toString(), QStringLiteral("zone"));
    EXPECT_EQ(records["inzone.cn"].value(QStringLiteral("verdict")).toString(), QStringLiteral("taken"));
    EXPECT_EQ(records["inzone.cn"].value(QStringLiteral("reason")).toString(), QStringLiteral("区域文件"));
    EXPECT_EQ(records["freeone.cn"].value(QStringLiteral("verdict")).toString(), QStringLiteral("free"));
    // The exact list shows both halves at once: freeone.cn was asked and inzone.cn was not.
    EXPECT_EQ(whois.Queries(), std::vector<std::string>{"freeone.cn"});

    // With --no-zone the same name goes to the server although the index is there, so the verdict
    // above did come from the zone.
    const CliRun off = folder.Run({QStringLiteral("--ext"), QStringLiteral("cn"), QStringLiteral("--zone-dir"), zones,
        QStringLiteral("--no-zone"), QStringLiteral("--quiet"), QStringLiteral("inzone")});
    ASSERT_EQ(off.exitCode, 0) << off.err;
    EXPECT_EQ(whois.Queries().back(), "inzone.cn");
}

namespace {

// Arguments for a quiet run over free0.cn, free1.cn and so on up to count - 1. Answer calls all of
// them free. The flags come first, so further flags can be put in front of the list.
QStringList Words(int count)
{
    QStringList words = {QStringLiteral("--ext"), QStringLiteral("cn"), QStringLiteral("--quiet")};
    for (int i = 0; i < count; ++i)
        words.append(QStringLiteral("free%1").arg(i));
    return words;
}

// Runs `program` with `arguments` in a child of a child, so that the peak
// memory read is that run's alone; returns (exit code, peak resident KB).
std::pair<int, long> PeakMemoryOf(const std::string &program, const std::vector<std::string> &arguments)
{
    // The array holds pointers into `program` and `arguments`, so both must live until execv. The
    // const_cast is needed because execv takes pointers to plain char, though it does not change
    // the text. A null pointer has to end the list.
    std::vector<char *> argv;
    argv.push_back(const_cast<char *>(program.c_str()));
    for (const std::string &argument : arguments)
        argv.push_back(const_cast<char *>(argument.c_str()));
    argv.push_back(nullptr);
    int channel[2];
    if (::pipe(channel) != 0)
        return {-1, 0};
    // The peak for waited children is one figure, the largest of them all. Asked in the test
    // process it would include programs run by earlier tests, so a fresh process is made whose
    // sole child is the program to be measured.
    const pid_t watcher = ::fork();
    if (watcher == 0) {
        ::close(channel[0]);
        const pid_t child = ::fork();
        if (child == 0) {
            // The program's output is thrown away; in the terminal of the test run it would mix
            // with the test's own.
            const int devNull = ::open("/dev/null", O_WRONLY);
            ::dup2(devNull, STDOUT_FILENO);
            ::dup2(devNull, STDERR_FILENO);
            ::execv(program.c_str(), argv.data());
            ::_exit(127);
        }
        // Reached by the watcher alone: its child has either become the program or left with 127
        // because execv failed. Only after this wait does the child's usage count in
        // RUSAGE_CHILDREN.
        int status = 0;
        ::waitpid(child, &status, 0);
        struct rusage usage { };
        ::getrusage(RUSAGE_CHILDREN, &usage);
        // ru_maxrss is in kilobytes on Linux. An end by a signal has no exit code and is reported
        // as -1.
        const long report[2] = {WIFEXITED(status) ? WEXITSTATUS(status) : -1, usage.ru_maxrss};
        [[maybe_unused]] const ssize_t written = ::write(channel[1], report, sizeof report);
        ::_exit(0);
    }
    ::close(channel[1]);
    // The parent has closed its own writing end before it reads. With that end open, read would
    // wait forever if the watcher died without a report; so it returns 0 bytes instead.
    long report[2] = {-1, 0};
    const ssize_t got = ::read(channel[0], report, sizeof report);
    ::close(channel[0]);
    ::waitpid(watcher, nullptr, 0);
    // Anything but a full report counts as a failure, and -1 as exit code makes the caller's check
    // fail.
    if (got != sizeof report)
        return {-1, 0};
    return {static_cast<int>(report[0]), report[1]};
}

} // namespace

// Two ways in which writing can fail: the records cannot get out, or the state cannot be saved.
// Either ends the run with code 1 and a message that names what could not be written.
TEST(CliWrites, ARecordOrStateThatCannotBeWrittenEndsTheRunWithCodeOneAndLosesNoName)
{
    FakeWhoisServer whois(Answer);
    {
        // Standard output full: no record gets out, so the state keeps every
        // name and a resumed run reports them all.
        const CliFolder folder(whois.Address());
        // Set up by hand, because CliFolder::Start starts the process at once and leaves no chance
        // to redirect its output first.
        std::unique_ptr<QProcess> process(new QProcess);
        // Opening /dev/full works, but each write to it fails with "No space left on device",
        // which is how a full disk behaves.
        process->setStandardOutputFile(QStringLiteral("/dev/full"));
        process->setProcessEnvironment(folder.Environment());
        process->start(QStringLiteral(DOMSCOUT_CLI_BINARY),
            QStringList{
                QStringLiteral("--data-dir"), folder.dir.path(), QStringLiteral("--mode"), QStringLiteral("words")}
                + Words(20));
        ASSERT_TRUE(process->waitForFinished(60000));
        EXPECT_EQ(process->exitCode(), 1);
        const std::string err = process->readAllStandardError().toStdString();
        EXPECT_NE(err.find("cannot write standard output: No space left on device"), std::string::npos) << err;
        ASSERT_TRUE(QFile::exists(folder.dir.filePath(QStringLiteral("domscout-cli.state.json"))));
        // The resumed run has a working output. It must report all twenty names, which shows that
        // no name was marked as done when its record had not been written.
        const CliRun resumed = folder.Run({QStringLiteral("--resume"), QStringLiteral("--quiet")});
        ASSERT_EQ(resumed.exitCode, 0) << resumed.err;
        std::map<std::string, int> seen;
        CountRecords(resumed.out, seen);
        EXPECT_EQ(seen.size(), 20u) << resumed.out;
    }
    {
        // A state that cannot be written (a folder stands where its drawn
        // labels go; one at the state's own path is refused before the
        // run): the run stops instead of going on with nothing to resume from.
        const CliFolder folder(whois.Address());
        // A folder at this path cannot be opened as a file, which fails even for a user whose
        // rights would get past a read-only file.
        ASSERT_TRUE(QDir(folder.dir.path()).mkdir(QStringLiteral("state.json.drawn")));
        const CliRun run = folder.Run(
            {QStringLiteral("--fresh"), QStringLiteral("--state"), folder.dir.filePath(QStringLiteral("state.json")),
                QStringLiteral("--ext"), QStringLiteral("cn"), QStringLiteral("--quiet"), QStringLiteral("freeone")});
        EXPECT_EQ(run.exitCode, 1) << run.err;
        EXPECT_NE(run.err.find("cannot write"), std::string::npos) << run.err;
        // The message has to name the file, so the user knows which path to free.
        EXPECT_NE(run.err.find("state.json"), std::string::npos) << run.err;
    }
}

// Goes through the life of one state: in use by a running process, then left unfinished, then
// replaced on request. At each stage it checks what a second run may do with it.
TEST(CliState, ARunHoldsItsStateAndAnUnfinishedOneIsNotReplacedUnasked)
{
    FakeWhoisServer whois(Answer);
    whois.SetDelayMs(FakeWhoisServer::NeverAnswer);
    const CliFolder folder(whois.Address());
    std::unique_ptr<QProcess> first(folder.Start(Words(3)));
    const QDeadlineTimer deadline(20000);
    // Three queries at the server show that the first run is past its start and therefore holds
    // the state.
    while (whois.QueryCount() < 3 && !deadline.hasExpired())
        QThread::msleep(10);
    ASSERT_EQ(whois.QueryCount(), 3u);

    const CliRun second = folder.Run({QStringLiteral("--resume"), QStringLiteral("--quiet")});
    EXPECT_EQ(second.exitCode, 2) << second.err;
    // The message gives the process id, so the user can find the run that is in the way.
    EXPECT_NE(second.err.find("in use by process " + std::to_string(first->processId())), std::string::npos)
        << second.err;
    // --fresh allows an unfinished state to be thrown away, not one that a living process is still
    // using.
    const CliRun beside = folder.Run({QStringLiteral("--fresh"), QStringLiteral("--ext"), QStringLiteral("cn"),
        QStringLiteral("--quiet"), QStringLiteral("freeone")});
    EXPECT_EQ(beside.exitCode, 2) << beside.err;

    ::kill(static_cast<pid_t>(first->processId()), SIGINT);
    ASSERT_TRUE(first->waitForFinished(20000));
    ASSERT_EQ(first->exitCode(), 3);
    // The server answers from here on, so the runs below can finish.
    whois.SetDelayMs(0);
    const QStringList another
        = {QStringLiteral("--ext"), QStringLiteral("cn"), QStringLiteral("--quiet"), QStringLiteral("freeother")};
    // The state now belongs to no process but still holds unfinished work. A new run without
    // either flag must stop and offer both ways out, --resume and --fresh, and leave the file
    // where it is.
    const CliRun refused = folder.Run(another);
    EXPECT_EQ(refused.exitCode, 2) << refused.err;
    EXPECT_NE(refused.err.find("--resume"), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find("--fresh"), std::string::npos) << refused.err;
    EXPECT_TRUE(QFile::exists(folder.dir.filePath(QStringLiteral("domscout-cli.state.json"))));
    const CliRun fresh = folder.Run(QStringList{QStringLiteral("--fresh")} + another);
    EXPECT_EQ(fresh.exitCode, 0) << fresh.err;
    EXPECT_NE(fresh.out.find("freeother.cn"), std::string::npos);
    // One flag says to go on with the state and the other to discard it, so the pair is a usage
    // error.
    EXPECT_EQ(folder.Run({QStringLiteral("--fresh"), QStringLiteral("--resume")}).exitCode, 2);
}

// Puts a symbolic link at each path that a run writes or reads for itself and checks that the file
// behind it stays as it was. Following the link would overwrite a file that the user never named.
TEST(CliState, TheRunsOwnFilesAreNeverWrittenOrReadThroughALink)
{
    FakeWhoisServer whois(Answer);
    const char *const precious = "precious\n";
    // The file a link names, the flags of the run.
    const std::pair<const char *, QStringList> cases[] = {
        {"domscout-cli.state.json", {QStringLiteral("--fresh")}},
        {"domscout-cli.state.json.drawn", {}},
        {"domscout-cli.state.json", {QStringLiteral("--resume")}},
    };
    for (const auto &[linked, flags] : cases) {
        const CliFolder folder(whois.Address());
        const QString target = folder.dir.filePath(QStringLiteral("target"));
        // The file that must survive. Its text is compared after each run.
        WriteFileAtomically(target, precious, 0644);
        const QString link = folder.dir.filePath(QString::fromLatin1(linked));
        ASSERT_TRUE(QFile::link(target, link));
        // --resume takes no names, so that case goes without one; the others need a name to have
        // something to check.
        const QStringList names
            = flags.contains(QStringLiteral("--resume")) ? QStringList() : QStringList{QStringLiteral("freeone")};
        const CliRun run = folder.Run(flags + QStringList{QStringLiteral("--ext"), QStringLiteral("cn")} + names);
        EXPECT_EQ(run.exitCode, 1) << linked << ": " << run.err;
        EXPECT_TRUE(run.err.find("symbolic link") != std::string::npos || run.err.find("符号链接") != std::string::npos)
            << run.err;
        std::string kept;
        ASSERT_TRUE(ReadWholeFile(target, kept));
        EXPECT_EQ(kept, precious) << linked;
        EXPECT_EQ(QFileInfo(target).permissions(), QFileInfo(link).permissions());
        // The link itself must still be there: writing a new file and renaming it over the path
        // would have replaced the link without touching its target.
        EXPECT_TRUE(QFileInfo(link).isSymLink()) << linked;
    }
    // The window's record log too.
    const QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("target"));
    WriteFileAtomically(target, precious);
    ASSERT_TRUE(QFile::link(target, dir.filePath(QStringLiteral("log.jsonl"))));
    // The log is used directly here, without a process. After a refused Open, Append must fail as
    // well and not write to a file it does not have.
    TResultLog log;
    EXPECT_FALSE(log.Open(dir.filePath(QStringLiteral("log.jsonl")), false));
    EXPECT_FALSE(log.Append({TDecidedName{}}));
    std::string kept;
    ASSERT_TRUE(ReadWholeFile(target, kept));
    EXPECT_EQ(kept, precious);
}

// Each case is a state that a run could not have written itself. All must be refused as a whole
// with "cannot resume", before the first query, and the file must stay unchanged.
TEST(CliResume, AStateFileBeyondWhatARunWritesIsRefusedAndLeftInPlace)
{
    FakeWhoisServer whois(Answer);
    const CliFolder folder(whois.Address());
    const QString statePath = folder.dir.filePath(QStringLiteral("domscout-cli.state.json"));
    const QString drawnPath = statePath + QStringLiteral(".drawn");
    // Builds a sound state, lets the case alter it and turns it into the file's text. Each case so
    // differs from a good state in one respect, and the untouched form is used below to show that
    // it is accepted.
    const auto stateOf = [](const std::function<void(TRunState &)> &change) {
        TRunState state;
        state.runId = "0123456789abcdef";
        state.config.mode = RunMode::WordList;
        state.config.wordList = {"freeone"};
        state.config.extensions = {"cn"};
        // Position 1 says that the one word of the list has been handed out. What remains to be
        // done is freetwo, held among the undecided names.
        state.work.sourcePosition = 1;
        state.work.undecided.push_back(TJob{"freetwo", "cn", 1, {}, {}, 0});
        change(state);
        return RunStateJson(state, RunRulesJson(state.config));
    };
    // Turns the state into one of a random run that claims two drawn labels, which is what the two
    // cases with a drawn-labels file are measured against.
    const auto drawn = [](TRunState &state) {
        state.config.mode = RunMode::Random;
        state.config.nameLength = 3;
        state.work.drawnCount = 2;
    };
    struct Case {
        const char *what;
        std::string state;
        std::string drawnFile; // none when empty
    };
    // The last two cases concern the file beside the state. In one its first line carries another
    // run's id, although the two labels match the count; in the other the id is right, but one
    // label is there where the state counts two.
    const Case cases[] = {
        {"a line break in a name", stateOf([](TRunState &s) { s.work.undecided[0].label = "free\r\nx"; }), {}},
        {"negative tries", stateOf([](TRunState &s) { s.work.undecided[0].tries = -5; }), {}},
        {"tries beyond the setting", stateOf([](TRunState &s) { s.work.undecided[0].tries = 1000; }), {}},
        {"a foreign extension", stateOf([](TRunState &s) { s.work.undecided[0].ext = "nosuch"; }), {}},
        {"a huge length", stateOf([](TRunState &s) {
             s.config.mode = RunMode::Random;
             s.config.nameLength = 2000000000;
         }),
            {}},
        {"a control byte in the prefix", stateOf([](TRunState &s) { s.config.prefix = "a\x1b[2J"; }), {}},
        {"a negative position", stateOf([](TRunState &s) { s.work.sourcePosition = -1; }), {}},
        {"another run's drawn labels", stateOf(drawn), "domscout-drawn fedcba9876543210\nabc\nabd\n"},
        {"drawn labels missing", stateOf(drawn), "domscout-drawn 0123456789abcdef\nabc\n"},
    };
    for (const Case &bad : cases) {
        WriteFileAtomically(statePath, bad.state);
        // Removes what an earlier case left, so a case without a drawn-labels file really runs
        // without one.
        QFile::remove(drawnPath);
        if (!bad.drawnFile.empty())
            WriteFileAtomically(drawnPath, bad.drawnFile);
        const CliRun run = folder.Run({QStringLiteral("--resume"), QStringLiteral("--quiet")});
        EXPECT_EQ(run.exitCode, 1) << bad.what << ": " << run.err;
        EXPECT_NE(run.err.find("cannot resume"), std::string::npos) << bad.what << ": " << run.err;
        std::string kept;
        ASSERT_TRUE(ReadWholeFile(statePath, kept));
        EXPECT_EQ(kept, bad.state) << bad.what;
    }
    // One check for all cases: a refused state must not have led to a single query, not even for
    // the names in it that look sound.
    EXPECT_TRUE(whois.Queries().empty());

    // Too large to be a state: refused before it is read.
    {
        QFile huge(statePath);
        ASSERT_TRUE(huge.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Extends the file to one byte over the limit without writing its content, which costs
        // next to no disk space.
        ASSERT_TRUE(huge.resize(kMostRunStateBytes + 1));
    }
    const CliRun huge = folder.Run({QStringLiteral("--resume"), QStringLiteral("--quiet")});
    EXPECT_EQ(huge.exitCode, 1);
    EXPECT_NE(huge.err.find("too large"), std::string::npos) << huge.err;
    EXPECT_EQ(QFileInfo(statePath).size(), kMostRunStateBytes + 1);

    // The same state, sound, goes on; the drawn labels' file is private.
    WriteFileAtomically(statePath, stateOf([](TRunState &) {}));
    // The counterpart to the cases above: the unaltered state goes on and reports the name it
    // held.
    const CliRun good = folder.Run({QStringLiteral("--resume"), QStringLiteral("--quiet")});
    ASSERT_EQ(good.exitCode, 0) << good.err;
    EXPECT_NE(good.out.find("freetwo.cn"), std::string::npos) << good.out;

    // A second server that gives no answer keeps a random run open, so the file with its drawn
    // labels can be looked at while it is in use.
    FakeWhoisServer held;
    held.SetDelayMs(FakeWhoisServer::NeverAnswer);
    const CliFolder random(held.Address());
    std::unique_ptr<QProcess> process(random.Start({QStringLiteral("--mode"), QStringLiteral("random"),
        QStringLiteral("--ext"), QStringLiteral("cn"), QStringLiteral("--quiet")}));
    const QString randomDrawn = random.dir.filePath(QStringLiteral("domscout-cli.state.json.drawn"));
    const QDeadlineTimer deadline(20000);
    while (!QFile::exists(randomDrawn) && !deadline.hasExpired())
        QThread::msleep(10);
    // Removes the owner's read and write bits and expects nothing to be left. Qt reports the
    // rights of the owner and of the current user separately, so both pairs have to be masked.
    EXPECT_EQ(QFileInfo(randomDrawn).permissions()
            & ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser),
        QFileDevice::Permissions());
    ::kill(static_cast<pid_t>(process->processId()), SIGINT);
    process->waitForFinished(20000);
}

namespace {

// The command a stopped run says to go on with, as it stands on standard error.
std::string ResumeCommandIn(const std::string &err)
{
    // The command is whatever stands between this text and the end of the line. Without the text
    // the result is empty, and the caller's search for "--resume=" then fails.
    const std::string lead = "go on with: ";
    const size_t at = err.find(lead);
    if (at == std::string::npos)
        return {};
    const size_t start = at + lead.size();
    return err.substr(start, err.find('\n', start) - start);
}

// Runs `command` through /bin/sh as a person would paste it, with the
// program on the PATH.
CliRun RunInShell(const CliFolder &folder, const std::string &command)
{
    QProcess shell;
    QProcessEnvironment environment = folder.Environment();
    // The printed command begins with the bare program name, so the folder of the tested binary
    // goes to the front of PATH, ahead of any installed copy.
    environment.insert(QStringLiteral("PATH"),
        QFileInfo(QStringLiteral(DOMSCOUT_CLI_BINARY)).absolutePath() + QLatin1Char(':')
            + environment.value(QStringLiteral("PATH")));
    shell.setProcessEnvironment(environment);
    shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QString::fromStdString(command)});
    // No input will come, so a command that tried to read would get its end of file and not block.
    shell.closeWriteChannel();
    shell.waitForFinished(60000);
    return {shell.exitStatus() == QProcess::NormalExit ? shell.exitCode() : -1,
        shell.readAllStandardOutput().toStdString(), shell.readAllStandardError().toStdString()};
}

// Records of a CSV text: name -> how many times; the header lines apart.
int CountCsvRecords(const std::string &csv, std::map<std::string, int> &seen)
{
    // The number of header lines is the result, the names go into `seen`. A file written by two
    // runs should have one header, and the caller checks for that.
    int headers = 0;
    for (const std::string &line : Lines(csv)) {
        // A header starts with "name,"; in other lines the text before the first comma is the
        // name. That is enough for the names used here, which need no quotes.
        if (line.starts_with("name,"))
            ++headers;
        else if (!line.empty())
            ++seen[line.substr(0, line.find(','))];
    }
    return headers;
}

// What a test compares of a file it made: a FIFO as such, a file's bytes.
std::string KindAndContent(const QString &path)
{
    // lstat looks at the path itself and does not follow a link. The kind is checked before the
    // content is read, because opening a FIFO that has no writer would block the test.
    struct stat info { };
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return "<missing>";
    return S_ISFIFO(info.st_mode) ? "<fifo>" : Content(path);
}

// True for an empty map as well, so callers check the number of names beside it.
bool EachOnce(const std::map<std::string, int> &seen)
{
    return std::all_of(seen.begin(), seen.end(), [](const auto &entry) { return entry.second == 1; });
}

} // namespace

// Takes the command from the message of an interrupted run and gives it to a shell unchanged. It
// has to carry everything the second run needs: data folder, state, output and number of workers
// do not come from the test.
TEST(CliResume, ThePrintedCommandRunAsItStandsGoesOnWritingTheSameWay)
{
    // Records on standard output, and CSV into a file; a state of its own
    // whose path needs quoting.
    for (const bool toFile : {false, true}) {
        FakeWhoisServer whois(Answer);
        whois.SetDelayMs(5);
        const CliFolder folder(whois.Address());
        // The apostrophe and the blanks would break the command apart if the program printed the
        // path without quoting it for the shell.
        const QString state = folder.dir.filePath(QStringLiteral("my run's state.json"));
        const QString output = folder.dir.filePath(QStringLiteral("out.csv"));
        QStringList rules = kThousandNames + QStringList{QStringLiteral("--state"), state};
        if (toFile)
            rules += {QStringLiteral("-o"), output, QStringLiteral("--format"), QStringLiteral("csv")};
        std::unique_ptr<QProcess> first(folder.Start(rules));
        const QDeadlineTimer deadline(20000);
        while (whois.QueryCount() < 200 && !deadline.hasExpired())
            first->waitForReadyRead(10);
        ::kill(static_cast<pid_t>(first->processId()), SIGINT);
        ASSERT_TRUE(first->waitForFinished(20000));
        ASSERT_EQ(first->exitCode(), 3) << toFile;
        const std::string command = ResumeCommandIn(first->readAllStandardError().toStdString());
        // The state is not at its default place, so the command has to name the file; a bare
        // --resume would look elsewhere.
        EXPECT_NE(command.find("--resume="), std::string::npos) << command;
        const std::string firstOut = first->readAllStandardOutput().toStdString();

        const CliRun second = RunInShell(folder, command);
        ASSERT_EQ(second.exitCode, 0) << command << ": " << second.err;
        std::map<std::string, int> seen;
        if (toFile) {
            // With -o the records belong in the file, so both runs must leave standard output
            // empty.
            EXPECT_TRUE(firstOut.empty());
            EXPECT_TRUE(second.out.empty());
            std::string written;
            ASSERT_TRUE(ReadWholeFile(output, written));
            EXPECT_TRUE(written.starts_with("name,ext,verdict,")) << written.substr(0, 80);
            // The second run appends to the file of the first. It must see that the header is
            // already there, hence exactly one over both runs.
            EXPECT_EQ(CountCsvRecords(written, seen), 1); // no second header mid-file
        } else {
            // Without -o the two outputs are joined as if a user had sent both to the same place.
            CountRecords(firstOut + second.out, seen);
        }
        EXPECT_EQ(seen.size(), 1000u) << toFile;
        EXPECT_TRUE(EachOnce(seen)) << toFile;
        EXPECT_FALSE(QFile::exists(state));
    }
}

// Stricter than the kill test on standard output, where repeats are allowed. Here the records go
// to a file that the program can cut back to the length noted in its state, so after the resume
// each name must be there exactly once.
TEST(CliResume, WithOutputAKillAfterAStateNeitherRepeatsNorLosesAName)
{
    for (const char *format : {"jsonl", "text"}) {
        FakeWhoisServer whois(Answer);
        whois.SetDelayMs(10);
        const CliFolder folder(whois.Address());
        const QString state = folder.dir.filePath(QStringLiteral("run.state"));
        const QString output = folder.dir.filePath(QStringLiteral("records"));
        std::unique_ptr<QProcess> first(folder.Start(kThousandNames
            + QStringList{QStringLiteral("--state"), state, QStringLiteral("--output"), output,
                QStringLiteral("--format"), QString::fromLatin1(format)}));
        const QDeadlineTimer deadline(30000);
        const auto waitForQueries = [&](size_t count) {
            // A plain sleep is enough: the records go to the file and the run is quiet, so no pipe
            // can fill up.
            while (whois.QueryCount() < count && !deadline.hasExpired())
                QThread::msleep(5);
        };
        // A state written by the run, then names decided after it.
        waitForQueries(100);
        // Remembers the time of the state file as it is now; a different time later means that the
        // run has written another one.
        const QDateTime written = QFileInfo(state).lastModified();
        while (QFileInfo(state).lastModified() == written && !deadline.hasExpired())
            QThread::msleep(5);
        // Lets about a hundred more names be decided after that state. Their records are in the
        // file but unknown to the state, and these are the ones that could be doubled.
        waitForQueries(whois.QueryCount() + 100);
        ASSERT_FALSE(deadline.hasExpired());
        ::kill(static_cast<pid_t>(first->processId()), SIGKILL);
        ASSERT_TRUE(first->waitForFinished(20000));

        const CliRun second = folder.Run({QStringLiteral("--resume=") + state, QStringLiteral("--quiet")});
        ASSERT_EQ(second.exitCode, 0) << format << ": " << second.err;
        EXPECT_TRUE(second.out.empty());
        std::string records;
        ASSERT_TRUE(ReadWholeFile(output, records));
        std::map<std::string, int> seen;
        // A JSONL record is read by its name field, a text record by what stands before the first
        // blank. A line that was cut and then continued would give a name of its own and raise the
        // total above 1000.
        for (const std::string &line : Lines(records))
            ++seen[std::string(format) == "jsonl" ? NameOfRecord(line, CliOptions::Format::Jsonl)
                                                  : line.substr(0, line.find(' '))];
        EXPECT_EQ(seen.size(), 1000u) << format;
        EXPECT_TRUE(EachOnce(seen)) << format;
    }
}

// Builds by hand a state and an output that disagree: freeone.cn is still listed as undecided,
// though its record is already within the part of the file that the state vouches for. The record
// has to win, or the name would be asked and written twice.
TEST(CliResume, ANameTheStateHoldsWhoseRecordTheOutputKeepsIsNotAskedAgain)
{
    FakeWhoisServer whois(Answer);
    for (const CliOptions::Format format :
        {CliOptions::Format::Jsonl, CliOptions::Format::Csv, CliOptions::Format::Text}) {
        const CliFolder folder(whois.Address());
        const QString statePath = folder.dir.filePath(QStringLiteral("run.state"));
        const QString output = folder.dir.filePath(QStringLiteral("records"));
        TDecidedName kept;
        kept.domainName = "freeone.cn";
        kept.ext = "cn";
        kept.verdict = Verdict::Free;
        // The record of freeone.cn came out before the state was written;
        // a cut record after it, written later, is cut off.
        const std::string header = format == CliOptions::Format::Csv ? RecordFormat::CsvHeader() + "\n" : "";
        const std::string before = header + TRecordWriter::Record(kept, format) + "\n";
        // The bytes "freeth" lie beyond the length stored in the state, like a record cut off by a
        // kill. The resumed run must drop them before it appends.
        WriteFileAtomically(output, before + "freeth");
        TRunState state;
        state.runId = "0123456789abcdef";
        state.config.mode = RunMode::WordList;
        state.config.wordList = {"freeone", "freetwo", "freethree"};
        state.config.extensions = {"cn"};
        // Two of the three words have been handed out and stand among the undecided; freethree is
        // still to be read from the list.
        state.work.sourcePosition = 2;
        state.work.undecided = {TJob{"freeone", "cn", 0, {}, {}, 0}, TJob{"freetwo", "cn", 0, {}, {}, 0}};
        // Path, format and the number of bytes that count as written. The length is taken before
        // the cut record, which puts that record outside.
        state.output = TRunOutput{output, FormatName(format), static_cast<int64_t>(before.size())};
        WriteFileAtomically(statePath, RunStateJson(state, RunRulesJson(state.config)));
        const size_t askedBefore = whois.QueryCount();

        const CliRun run = folder.Run({QStringLiteral("--resume=") + statePath, QStringLiteral("--quiet")});
        ASSERT_EQ(run.exitCode, 0) << FormatName(format) << ": " << run.err;
        std::vector<std::string> asked = whois.Queries();
        // The server is shared by the three formats, so the queries of earlier rounds are cut from
        // the front before the comparison.
        asked.erase(asked.begin(), asked.begin() + static_cast<long>(askedBefore));
        std::sort(asked.begin(), asked.end());
        // Two queries: freethree from the word list and freetwo from the undecided names. freeone
        // is absent because its record was found in the file.
        EXPECT_EQ(asked, (std::vector<std::string>{"freethree.cn", "freetwo.cn"})) << FormatName(format);
        std::string records;
        ASSERT_TRUE(ReadWholeFile(output, records));
        // What the state vouches for must stay as it was, byte for byte; new records go after it.
        EXPECT_TRUE(records.starts_with(before)) << records;
        std::map<std::string, int> seen;
        for (const std::string &line : Lines(records)) {
            // A CSV header has no name to count, and NameOfRecord gives an empty text for it, so
            // it is passed over.
            if (const std::string name = NameOfRecord(line, format); !name.empty())
                ++seen[name];
        }
        EXPECT_EQ(seen, (std::map<std::string, int>{{"freeone.cn", 1}, {"freethree.cn", 1}, {"freetwo.cn", 1}}))
            << FormatName(format) << ": " << records;
    }
}

// A resumed run writes where and how the first one did, without being told. The second half does
// the same with a state of version 2, which holds nothing about the output.
TEST(CliResume, AResumedRunKeepsItsOutputAndAStateOfTheVersionBeforeStillGoesOn)
{
    FakeWhoisServer whois(Answer);
    const CliFolder folder(whois.Address());
    const QString statePath = folder.dir.filePath(QStringLiteral("run.state"));
    TRunState state;
    state.runId = "0123456789abcdef";
    state.config.mode = RunMode::WordList;
    state.config.wordList = {"freeone"};
    state.config.extensions = {"cn"};
    state.work.sourcePosition = 1;
    state.work.undecided = {TJob{"freetwo", "cn", 0, {}, {}, 0}};
    // An empty path means standard output; the format is csv and no bytes are noted.
    state.output = TRunOutput{QString(), "csv", 0};
    WriteFileAtomically(statePath, RunStateJson(state, RunRulesJson(state.config)));
    // Another format or file than the run's own is a mistake; the state stays.
    for (const QStringList &other : {QStringList{QStringLiteral("--format"), QStringLiteral("jsonl")},
             QStringList{QStringLiteral("-o"), folder.dir.filePath(QStringLiteral("elsewhere"))}}) {
        const CliRun run = folder.Run(QStringList{QStringLiteral("--resume=") + statePath} + other);
        EXPECT_EQ(run.exitCode, 2) << run.err;
        EXPECT_NE(run.err.find("writes csv to standard output"), std::string::npos) << run.err;
        EXPECT_TRUE(QFile::exists(statePath));
    }
    // No --format is given, yet the output is CSV with its header: the state supplied it.
    const CliRun csv = folder.Run({QStringLiteral("--resume=") + statePath, QStringLiteral("--quiet")});
    ASSERT_EQ(csv.exitCode, 0) << csv.err;
    EXPECT_TRUE(csv.out.starts_with("name,ext,verdict,")) << csv.out;
    EXPECT_NE(csv.out.find("\nfreetwo.cn,cn,free,"), std::string::npos) << csv.out;

    // Written by the version before: no output kept, the flags say.
    state.output.reset();
    std::string older = RunStateJson(state, RunRulesJson(state.config));
    // The text is changed by hand from version 3 to version 2, since the program writes the newer
    // form. The assertion on the search catches a later change of the version number, which would
    // need this test adapted.
    const size_t version = older.find("\"version\":3");
    ASSERT_NE(version, std::string::npos);
    // 11 is the length of "version":3 with its quotes.
    older.replace(version, 11, "\"version\":2");
    WriteFileAtomically(statePath, older);
    const CliRun resumed = folder.Run({QStringLiteral("--resume=") + statePath, QStringLiteral("--quiet")});
    ASSERT_EQ(resumed.exitCode, 0) << resumed.err;
    // With no format in the state or on the command line the records come out as JSONL.
    EXPECT_NE(resumed.out.find("\"name\":\"freetwo.cn\""), std::string::npos) << resumed.out;
}

// An output file is cut and appended to when a run resumes, which needs a regular file. A link and
// a FIFO must therefore be refused at the start, before any query, and both must be left as they
// were.
TEST(CliResume, TheOutputIsARegularFileNeverALinkNorAFifo)
{
    FakeWhoisServer whois(Answer);
    const CliFolder folder(whois.Address());
    const QString target = folder.dir.filePath(QStringLiteral("target"));
    WriteFileAtomically(target, "precious\n");
    const QString link = folder.dir.filePath(QStringLiteral("link"));
    ASSERT_TRUE(QFile::link(target, link));
    const QString fifo = folder.dir.filePath(QStringLiteral("fifo"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const std::pair<QString, const char *> cases[] = {{link, "symbolic link"}, {fifo, "not a regular file"}};
    for (const auto &[output, said] : cases) {
        // --state none keeps the state file out of the test, so the error can come from the output
        // alone.
        const CliRun run = folder.Run({QStringLiteral("-o"), output, QStringLiteral("--state"), QStringLiteral("none"),
            QStringLiteral("--ext"), QStringLiteral("cn"), QStringLiteral("freeone")});
        EXPECT_EQ(run.exitCode, 1) << run.err;
        EXPECT_NE(run.err.find(said), std::string::npos) << run.err;
    }
    EXPECT_EQ(Content(target), "precious\n");
    // Checked by kind, not by reading: the FIFO is still a FIFO and was not replaced by a file of
    // the same name.
    EXPECT_EQ(KindAndContent(fifo), "<fifo>");
    EXPECT_TRUE(whois.Queries().empty());
}

// A state notes how far a run has come in its dictionary, which is of use only while the file is
// the same. The test interrupts such a run, then changes the file, removes it, or makes the state
// point to another one.
TEST(CliResume, ADictionaryRunGoesOnOnlyWhileItsDictionaryHoldsWhatItHeld)
{
    FakeWhoisServer whois(Answer);
    whois.SetDelayMs(FakeWhoisServer::NeverAnswer);
    const CliFolder folder(whois.Address());
    const QString dictionary = folder.dir.filePath(QStringLiteral("words.txt"));
    const QString statePath = folder.dir.filePath(QStringLiteral("domscout-cli.state.json"));
    WriteFileAtomically(dictionary, "freeone\nfreetwo\n");
    // One worker and a server that gives no answer: freeone is in flight and freetwo still waits
    // when the signal comes, so the dictionary is needed again.
    std::unique_ptr<QProcess> first(folder.Start({QStringLiteral("--dict"), dictionary, QStringLiteral("--ext"),
        QStringLiteral("cn"), QStringLiteral("-j"), QStringLiteral("1"), QStringLiteral("--quiet")}));
    const QDeadlineTimer deadline(20000);
    while (whois.QueryCount() < 1 && !deadline.hasExpired())
        QThread::msleep(10);
    ::kill(static_cast<pid_t>(first->processId()), SIGINT);
    ASSERT_TRUE(first->waitForFinished(20000));
    ASSERT_EQ(first->exitCode(), 3);
    whois.SetDelayMs(0);
    // The bytes of the good state, from which each case below starts afresh.
    std::string saved;
    ASSERT_TRUE(ReadWholeFile(statePath, saved));

    // Changed, gone, or another file named by a planted state: nothing is asked.
    const QString secret = folder.dir.filePath(QStringLiteral("secret"));
    // Were the planted state accepted, this word would leave the machine as a query. That is why
    // the number of queries is compared after the loop.
    WriteFileAtomically(secret, "freesecret\n");
    // Swaps the path of the dictionary inside the state and leaves the rest alone, so what the
    // state knows about the content still describes the old file.
    std::string planted = saved;
    const std::string named = "\"dictionary_path\":\"" + dictionary.toStdString() + "\"";
    ASSERT_NE(planted.find(named), std::string::npos) << planted;
    planted.replace(planted.find(named), named.size(), "\"dictionary_path\":\"" + secret.toStdString() + "\"");
    // The changed dictionary has the same length as the old one, with one letter replaced, so
    // comparing sizes would not notice it.
    const std::pair<const char *, std::function<void()>> cases[] = {
        {"changed", [&] { WriteFileAtomically(dictionary, "freeone\nfreetwX\n"); }},
        {"gone", [&] { QFile::remove(dictionary); }},
        {"planted", [&] { WriteFileAtomically(statePath, planted); }},
    };
    const size_t askedBefore = whois.QueryCount();
    for (const auto &[what, change] : cases) {
        // State and dictionary are put back before each case, because the one before may have
        // altered or removed either.
        WriteFileAtomically(statePath, saved);
        WriteFileAtomically(dictionary, "freeone\nfreetwo\n");
        change();
        const CliRun run = folder.Run({QStringLiteral("--resume"), QStringLiteral("--quiet")});
        EXPECT_EQ(run.exitCode, 1) << what << ": " << run.err;
        EXPECT_NE(run.err.find("cannot resume from " + statePath.toStdString()), std::string::npos)
            << what << ": " << run.err;
        EXPECT_TRUE(QFile::exists(statePath)) << what;
    }
    EXPECT_EQ(whois.QueryCount(), askedBefore);

    // With both files as they were the run goes on, so the refusals above came from the changes
    // and not from the state itself.
    WriteFileAtomically(statePath, saved);
    WriteFileAtomically(dictionary, "freeone\nfreetwo\n");
    const CliRun good = folder.Run({QStringLiteral("--resume"), QStringLiteral("--quiet")});
    EXPECT_EQ(good.exitCode, 0) << good.err;
    EXPECT_NE(good.out.find("freetwo.cn"), std::string::npos) << good.out;
}

// The lock and the drawn labels lie beside the state under names derived from its own. Here those
// places, or ones that look like them, are already taken by files of the user, and the run must
// leave these alone.
TEST(CliState, TheLockAndTheStateTouchNoFileThatIsNotTheirOwn)
{
    FakeWhoisServer whois(Answer);
    const QStringList run
        = {QStringLiteral("--ext"), QStringLiteral("cn"), QStringLiteral("--quiet"), QStringLiteral("freeone")};
    // Makes a FIFO and tells whether that worked. It is a lambda because it also serves as a
    // `make` step in the table below. A program that simply opened the FIFO would hang.
    const auto fifo = [](const QString &path) { return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0; };
    {
        // A project's Cargo.lock beside a state named Cargo, and a FIFO
        // where older versions put their lock: neither is opened.
        const CliFolder folder(whois.Address());
        const QDir here(folder.dir.path());
        WriteFileAtomically(here.filePath(QStringLiteral("Cargo.lock")), "[[package]]\n");
        ASSERT_TRUE(fifo(here.filePath(QStringLiteral("Cargo.json.lock"))));
        // Both names of the state would run into the files made above if the lock were called
        // "<state>.lock" or lost its ending first.
        for (const char *state : {"Cargo", "Cargo.json"}) {
            const CliRun done
                = folder.Run(QStringList{QStringLiteral("--state"), here.filePath(QString::fromLatin1(state))} + run);
            EXPECT_EQ(done.exitCode, 0) << state << ": " << done.err;
        }
        std::string kept;
        ASSERT_TRUE(ReadWholeFile(here.filePath(QStringLiteral("Cargo.lock")), kept));
        EXPECT_EQ(kept, "[[package]]\n");
        EXPECT_EQ(KindAndContent(here.filePath(QStringLiteral("Cargo.json.lock"))), "<fifo>");
        // QDir::System is needed for the FIFO to be listed. The four names are those that were
        // there before the runs, so state, lock and drawn labels have all been cleared away.
        EXPECT_EQ(here.entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot),
            (QStringList{QStringLiteral("Cargo.json.lock"), QStringLiteral("Cargo.lock"),
                QStringLiteral("domscout.ini"), QStringLiteral("whois.ini")}));
    }
    // `make` puts something at the path of `file`; the run must then end with `exitCode` and a
    // message that holds `said` and the path.
    struct Case {
        const char *what;
        const char *file; // beside the state "run"
        std::function<bool(const QString &)> make;
        QStringList flags;
        int exitCode;
        const char *said;
    };
    // A state path that holds something else is a wrong choice by the user, code 2, with or
    // without --resume. Trouble at the lock or the drawn labels is a failure of the run, code 1.
    // The comma in the small lambdas makes them return true after writing.
    const Case cases[] = {
        {"a FIFO at the lock", "run.domscout-lock", fifo, {}, 1, "cannot lock"},
        {"a foreign file at the lock", "run.domscout-lock",
            [](const QString &path) { return WriteFileAtomically(path, "mine\n"), true; }, {}, 1, "cannot lock"},
        {"a FIFO at the state", "run", fifo, {QStringLiteral("--fresh")}, 2, "is not a regular file"},
        {"a FIFO at the resumed state", "run", fifo, {QStringLiteral("--resume")}, 2, "is not a regular file"},
        {"a foreign file at the state", "run",
            [](const QString &path) { return WriteFileAtomically(path, "notes\n"), true; }, {QStringLiteral("--fresh")},
            2, "is not a domscout run state"},
        {"a FIFO at the drawn labels", "run.drawn", fifo, {}, 1, "cannot write"},
        {"a foreign file at the drawn labels", "run.drawn",
            [](const QString &path) { return WriteFileAtomically(path, "notes\n"), true; }, {}, 1, "cannot write"},
    };
    for (const Case &c : cases) {
        const CliFolder folder(whois.Address());
        const QString state = folder.dir.filePath(QStringLiteral("run"));
        const QString file = folder.dir.filePath(QString::fromLatin1(c.file));
        ASSERT_TRUE(c.make(file)) << c.what;
        // Taken before the run, so that kind and content can be compared after it.
        const std::string before = KindAndContent(file);
        const CliRun refused = folder.Run(QStringList{QStringLiteral("--state"), state} + c.flags
            + (c.flags.contains(QStringLiteral("--resume")) ? QStringList() : run));
        EXPECT_EQ(refused.exitCode, c.exitCode) << c.what << ": " << refused.err;
        EXPECT_NE(refused.err.find(c.said), std::string::npos) << c.what << ": " << refused.err;
        // The path in the message must be the one that is in the way, which for the lock and the
        // drawn labels is not the path the user typed.
        EXPECT_NE(refused.err.find(file.toStdString()), std::string::npos) << c.what << ": " << refused.err;
        EXPECT_EQ(KindAndContent(file), before) << c.what;
        EXPECT_TRUE(refused.out.empty()) << c.what;
    }
    {
        // The lock a killed run left is taken over, and removed at the end.
        const CliFolder folder(whois.Address());
        const QString state = folder.dir.filePath(QStringLiteral("run"));
        // The same form as a lock written by the program: a first line that identifies it and the
        // process id. This is what sets it apart from the foreign file with "mine" in the table
        // above, which is refused.
        WriteFileAtomically(state + QStringLiteral(".domscout-lock"), "domscout run-state lock\n4242\n");
        const CliRun taken = folder.Run(QStringList{QStringLiteral("--state"), state} + run);
        EXPECT_EQ(taken.exitCode, 0) << taken.err;
        EXPECT_FALSE(QFile::exists(state + QStringLiteral(".domscout-lock")));
    }
}

// Imports zones that repeat one or two names millions of times and checks the peak memory. The
// number of lines must not decide how much is held: repeats have to be dropped as they are sorted
// and merged, and the index ends up with one or two labels.
TEST(CliZone, ImportMemoryStaysBoundedWhateverTheZoneRepeats)
{
    // Two labels whose hashes choose the same one of the import's 256
    // partitions: taking turns, no repeat follows its twin.
    std::string twin;
    for (int i = 0; twin.empty(); ++i) {
        const std::string candidate = "b" + std::to_string(i);
        // Shifting a 64-bit hash by 56 leaves its top 8 bits, a number from 0 to 255. Names are
        // tried until one has the same value as "a", which takes about 256 attempts on average.
        if (ZoneLabelHash(candidate) >> 56 == ZoneLabelHash("a") >> 56)
            twin = candidate;
    }
    const struct {
        const char *what;
        std::vector<std::string> names;
    } cases[] = {
        {"one name over and over", {"a"}},
        {"two names of one partition by turns", {"a", twin}},
    };
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // A sanitizer's own memory would hide the program's: the runs are still
    // sorted and merged, the peak is not judged.
    constexpr int kLines = 3000000;
    // The smaller number of lines above goes with this, since sanitizers also make the import
    // slower.
    constexpr bool kJudgePeak = false;
#else
    // At 7 bytes for "a NS b" and its line feed this is 140 million bytes, more than the 128 MB
    // allowed below. An import that kept all the text in memory would fail on that alone.
    constexpr int kLines = 20000000;
    constexpr bool kJudgePeak = true;
#endif
    for (const auto &c : cases) {
        QTemporaryDir dir;
        const std::string zone = dir.filePath(QStringLiteral("zone.gz")).toStdString();
        // Written as gzip at the fastest level: the content repeats so much that even this keeps
        // the file small.
        gzFile file = gzopen(zone.c_str(), "wb1");
        ASSERT_NE(file, nullptr);
        std::string block = "$ORIGIN com.\n";
        for (int line = 0; line < kLines; ++line) {
            block += c.names[static_cast<size_t>(line) % c.names.size()] + " NS b\n";
            // Lines are gathered into blocks of about a megabyte, since a call for each one would
            // be slow. The second condition writes out the last block, which is usually smaller.
            if (block.size() > (1 << 20) || line + 1 == kLines) {
                ASSERT_EQ(
                    gzwrite(file, block.data(), static_cast<unsigned>(block.size())), static_cast<int>(block.size()));
                block.clear();
            }
        }
        ASSERT_EQ(gzclose(file), Z_OK);

        const auto [exitCode, peakKb] = PeakMemoryOf(DOMSCOUT_CLI_BINARY,
            {"zone", "import", zone, "--ext", "com", "--zone-dir", dir.filePath(QStringLiteral("zones")).toStdString(),
                "-q"});
        EXPECT_EQ(exitCode, 0) << c.what;
        if (kJudgePeak) {
            // 128 * 1024 kilobytes are 128 MB.
            EXPECT_LT(peakKb, 128 * 1024) << c.what; // half of what any zone may take
        }
        const std::unique_ptr<TZoneIndex> index = TZoneIndex::Open(dir.filePath(QStringLiteral("zones/com.zoneidx")));
        ASSERT_TRUE(index) << c.what;
        // One label in the first case and two in the second: the repeats are gone, and the twin
        // was not mistaken for "a" although they share a partition.
        EXPECT_EQ(index->Header().labelCount, c.names.size()) << c.what;
    }
}

namespace {

// Runs `command` under script(1), so that standard output and standard error
// are one terminal; returns what the terminal showed.
std::string OnATerminal(const QString &command, const QProcessEnvironment &environment)
{
    QProcess script;
    script.setProcessEnvironment(environment);
    // -q leaves out script's own messages, -e passes on the exit code of the command and -c names
    // the command. The record of the session goes to /dev/null, since the same text arrives on
    // standard output.
    script.start(QStringLiteral("script"), {QStringLiteral("-qec"), command, QStringLiteral("/dev/null")});
    EXPECT_TRUE(script.waitForStarted(10000)) << "script(1) is part of util-linux";
    script.closeWriteChannel();
    EXPECT_TRUE(script.waitForFinished(60000));
    return script.readAllStandardOutput().toStdString();
}

// Puts each word in single quotes, so blanks and special characters reach the program unchanged. A
// word must not contain a single quote itself, which would end the quoting early.
QString ShellWords(const QStringList &words)
{
    QStringList quoted;
    for (const QString &word : words)
        quoted.append(QLatin1Char('\'') + word + QLatin1Char('\''));
    return quoted.join(QLatin1Char(' '));
}

} // namespace

// The same import is written with the flags ahead of the subcommand and after it, and both must
// work. The rest checks when the word "zone" or "pinyin" is not a subcommand.
TEST(CliConventions, GlobalFlagsStandBeforeOrAfterTheSubcommandWhoseWordIsNeverAName)
{
    FakeWhoisServer whois(Answer);
    const CliFolder folder(whois.Address());
    const QString zone = folder.dir.filePath(QStringLiteral("cn.zone"));
    WriteFileAtomically(zone, "$ORIGIN cn.\ninzone IN NS ns1.example.cn.\n");
    const QString index = folder.dir.filePath(QStringLiteral("zones/cn.zoneidx"));
    const QStringList before = {QStringLiteral("-q"), QStringLiteral("--format"), QStringLiteral("jsonl"),
        QStringLiteral("-j"), QStringLiteral("2"), QStringLiteral("--ext"), QStringLiteral("cn"),
        QStringLiteral("zone"), QStringLiteral("import"), zone};
    const QStringList after = {QStringLiteral("zone"), QStringLiteral("import"), zone, QStringLiteral("--ext=cn"),
        QStringLiteral("--format=csv"), QStringLiteral("--workers"), QStringLiteral("4"), QStringLiteral("--quiet")};
    for (const QStringList &arguments : {before, after}) {
        // Removed before each round, so the index found afterwards was made by this command and
        // not by the one before.
        QFile::remove(index);
        const CliRun run = folder.Run(arguments); // --data-dir comes first
        EXPECT_EQ(run.exitCode, 0) << arguments.join(' ').toStdString() << ": " << run.err;
        EXPECT_NE(run.out.find("cn: 1 names"), std::string::npos) << run.out;
        EXPECT_TRUE(QFile::exists(index)) << arguments.join(' ').toStdString();
    }
    const CliRun listed
        = folder.Run({QStringLiteral("--ext"), QStringLiteral("cn"), QStringLiteral("zone"), QStringLiteral("list")});
    EXPECT_EQ(listed.exitCode, 0) << listed.err;
    EXPECT_NE(listed.out.find("cn "), std::string::npos) << listed.out;
    // The import has no use for workers, yet the wrong value is refused with code 2: a global flag
    // is checked wherever it stands.
    EXPECT_EQ(folder
                  .Run({QStringLiteral("zone"), QStringLiteral("import"), zone, QStringLiteral("-j"),
                      QStringLiteral("0"), QStringLiteral("--ext"), QStringLiteral("cn")})
                  .exitCode,
        2);
    // Up to here the word "zone" was a subcommand in each call. Had it once been taken for a name,
    // the server would have seen zone.cn.
    EXPECT_EQ(whois.QueryCount(), 0u);

    // After "--" the word is a name.
    const CliRun named = folder.Run({QStringLiteral("--ext"), QStringLiteral("cn"), QStringLiteral("-q"),
        QStringLiteral("--state"), QStringLiteral("none"), QStringLiteral("--"), QStringLiteral("zone")});
    EXPECT_EQ(named.exitCode, 0) << named.err;
    EXPECT_EQ(whois.Queries(), std::vector<std::string>{"zone.cn"});

    // The value of a flag is the flag's, whatever word it is.
    const CliRun prefixed = folder.Run(
        {QStringLiteral("--ext"), QStringLiteral("cn"), QStringLiteral("--prefix"), QStringLiteral("pinyin"),
            QStringLiteral("-q"), QStringLiteral("--state"), QStringLiteral("none"), QStringLiteral("a")});
    EXPECT_EQ(prefixed.exitCode, 0) << prefixed.err;
    // "pinyin" is used up as the value of --prefix, and with the label "a" it gives pinyina.cn.
    EXPECT_EQ(whois.Queries().back(), "pinyina.cn");
}

// --version wins over whatever else is on the line. The second form also names an extension and a
// name to check, and the third goes through a subcommand; all give the same kind of answer with
// code 0.
TEST(CliConventions, VersionNamesTheProgramAndItsLibraries)
{
    const CliFolder folder("127.0.0.1:1");
    for (const QStringList &arguments : {QStringList{QStringLiteral("--version")},
             QStringList{
                 QStringLiteral("--ext"), QStringLiteral("cn"), QStringLiteral("--version"), QStringLiteral("x")},
             QStringList{QStringLiteral("zone"), QStringLiteral("--version")}}) {
        const CliRun run = folder.Run(arguments);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_TRUE(run.out.starts_with("domscout-cli 1.")) << run.out;
        // Only the beginnings of the version numbers are fixed, or none at all, so an update of a
        // library does not break the test.
        for (const char *library : {"Qt 6.", "libcurl ", "libidn2 "})
            EXPECT_NE(run.out.find(library), std::string::npos) << library << " in " << run.out;
        EXPECT_LE(Lines(run.out).size(), 2u) << run.out;
    }
}

// The server's answers cannot be read, so both names stay unknown. The run did end, which sets
// code 4 apart from the failure codes, and a line on standard error sums up the reasons even under
// --quiet.
TEST(CliConventions, UndecidedNamesEndTheRunWithCodeFourAndTheirCommonestReasons)
{
    const auto garbage = GarbageRegistry();
    const CliFolder folder(garbage->Address());
    // One try: an unreadable answer leaves its name undecided at once.
    WriteFileAtomically(folder.dir.filePath(QStringLiteral("domscout.ini")), "[Application]\r\nMaxTries=1\r\n");
    const CliRun run = folder.Run({QStringLiteral("--ext"), QStringLiteral("cn"), QStringLiteral("--state"),
        QStringLiteral("none"), QStringLiteral("--quiet"), QStringLiteral("one"), QStringLiteral("two")});
    EXPECT_EQ(run.exitCode, 4) << run.err;
    ASSERT_EQ(Lines(run.out).size(), 2u) << run.out;
    const QJsonObject record = QJsonDocument::fromJson(QByteArray::fromStdString(Lines(run.out).front())).object();
    const std::string reason = record.value(QStringLiteral("reason")).toString().toStdString();
    // The reason is taken from the first record and looked for in the summary, so the test holds
    // whatever its wording. The (2) says that both names share it.
    EXPECT_NE(run.err.find("2 names are undecided: " + reason + " (2)"), std::string::npos) << run.err;
    const CliRun help = folder.Run({QStringLiteral("--help")});
    EXPECT_NE(help.out.find("4  the run ended but some names are undecided"), std::string::npos) << help.out;
}

// Runs the same commands under a Chinese and an English locale. The words for people follow the
// locale, while reason_code and the names of the JSON fields stay the same, so scripts can depend
// on them.
TEST(CliConventions, ALocaleGetsReasonsMessagesHelpAndSummaryInItsLanguageAndRecordsKeepTheirCodes)
{
    FakeWhoisServer garbage([](const std::string &) { return std::string("\x01\x02 ???\r\n"); });
    // The texts that one locale is expected to give. Most carry their prefix, punctuation or line
    // feed, because these differ between the languages too.
    struct Case {
        const char *locale;
        const char *reason;
        const char *missingDictionary;
        const char *undecided;
        const char *unknownOption;
        const char *summaryHeading;
        const char *progress;              // the units of the last progress line
        std::array<const char *, 3> helps; // of the search, 'zone' and 'pinyin'
    };
    const Case cases[] = {
        {"zh_CN.UTF-8", "无法识别的应答", "：文件不存在\n", "domscout-cli: 1 个域名未能确定：无法识别的应答（1）\n",
            "domscout-cli: 未知的选项“--bogus”（参见 --help）\n", "\n注册局  服务器", " 个/秒 剩余 0分0秒\n",
            {"查询哪些域名仍可注册", "区域文件", "音节之间的分隔"}},
        {"en_US.UTF-8", "unreadable answer", ": file does not exist\n",
            "domscout-cli: 1 name is undecided: unreadable answer (1)\n",
            "domscout-cli: unknown option '--bogus' (see --help)\n", "\nregistry  server", "/s ETA 0m0s\n",
            {"Checks which domain names are still free", "Zone files", "what stands between syllables"}},
    };
    for (const Case &c : cases) {
        CliFolder folder(garbage.Address());
        folder.locale = QString::fromLatin1(c.locale);
        WriteFileAtomically(folder.dir.filePath(QStringLiteral("domscout.ini")), "[Application]\r\nMaxTries=1\r\n");
        const CliRun text = folder.Run({QStringLiteral("--ext"), QStringLiteral("cn"), QStringLiteral("--state"),
            QStringLiteral("none"), QStringLiteral("--format"), QStringLiteral("text"), QStringLiteral("中文")});
        EXPECT_EQ(text.exitCode, 4) << text.err;
        // A name beyond ASCII is shown as the user wrote it, with the form that was asked in
        // brackets behind it. The whole output is compared, so nothing else may appear there.
        EXPECT_EQ(text.out, "中文.cn (xn--fiq228c.cn)  unknown  (" + std::string(c.reason) + ")\n") << c.locale;
        // ends_with also fixes the order on standard error: the line about undecided names comes
        // last, after progress and summary.
        EXPECT_TRUE(text.err.ends_with(c.undecided)) << c.locale << ": " << text.err;
        EXPECT_NE(text.err.find(c.summaryHeading), std::string::npos) << c.locale << ": " << text.err;
        EXPECT_NE(text.err.find(c.progress), std::string::npos) << c.locale << ": " << text.err;

        // Asked again as JSONL, where the reason is in the user's language and the code beside it
        // is not.
        const CliRun json = folder.Run({QStringLiteral("--ext"), QStringLiteral("cn"), QStringLiteral("--state"),
            QStringLiteral("none"), QStringLiteral("--quiet"), QStringLiteral("中文")});
        const QJsonObject record = QJsonDocument::fromJson(QByteArray::fromStdString(json.out)).object();
        EXPECT_EQ(record.value(QStringLiteral("reason")).toString().toStdString(), c.reason) << json.out;
        EXPECT_EQ(record.value(QStringLiteral("reason_code")).toString(), QStringLiteral("unreadable")) << json.out;
        EXPECT_EQ(record.value(QStringLiteral("unicode")).toString(), QStringLiteral("中文.cn")) << json.out;

        const CliRun missing = folder.Run({QStringLiteral("--dict"), folder.dir.filePath(QStringLiteral("none.txt")),
            QStringLiteral("--ext"), QStringLiteral("cn")});
        EXPECT_NE(missing.err.find(c.missingDictionary), std::string::npos) << c.locale << ": " << missing.err;

        const CliRun usage = folder.Run({QStringLiteral("--bogus")});
        EXPECT_EQ(usage.exitCode, 2);
        EXPECT_EQ(usage.err, c.unknownOption) << c.locale;

        // In the order of `helps`: the search itself, zone, then pinyin. The loop pairs the two
        // arrays by index.
        const QStringList helpCommands[] = {{}, {QStringLiteral("zone")}, {QStringLiteral("pinyin")}};
        for (size_t i = 0; i < c.helps.size(); ++i) {
            const CliRun help = folder.Run(helpCommands[i] + QStringList{QStringLiteral("--help")});
            EXPECT_NE(help.out.find(c.helps[i]), std::string::npos) << c.locale << ": " << help.out;
        }
    }
}

// On a terminal the records and the progress line share the same screen lines. A record printed
// without clearing the progress first would be stuck to the end of it.
TEST(CliConventions, OnATerminalTheProgressLineIsClearedBeforeARecord)
{
    FakeWhoisServer whois(Answer);
    // One worker and 400 ms for each answer spread the four records over more than a second, so a
    // progress line can be drawn between them.
    whois.SetDelayMs(400);
    const CliFolder folder(whois.Address());
    QStringList arguments = {QStringLiteral(DOMSCOUT_CLI_BINARY), QStringLiteral("--data-dir"), folder.dir.path(),
        QStringLiteral("--state"), QStringLiteral("none"), QStringLiteral("-j"), QStringLiteral("1"),
        QStringLiteral("--ext"), QStringLiteral("cn")};
    for (int i = 0; i < 4; ++i)
        arguments.append(QStringLiteral("free%1").arg(i));
    const std::string screen = OnATerminal(ShellWords(arguments), folder.Environment());
    ASSERT_NE(screen.find("free3.cn"), std::string::npos) << screen;
    for (int i = 0; i < 4; ++i) {
        // The name, two blanks and the verdict: on a terminal the records come as text and not as
        // JSONL.
        const size_t at = screen.find("free" + std::to_string(i) + ".cn  free");
        ASSERT_NE(at, std::string::npos) << screen;
        // Each record has to start at the left edge, after a carriage return that went back over
        // the progress line or after a line feed. On failure the 60 characters before it are
        // shown.
        EXPECT_TRUE(at == 0 || screen[at - 1] == '\r' || screen[at - 1] == '\n')
            << "record " << i << " follows '" << screen.substr(at >= 60 ? at - 60 : 0, std::min<size_t>(at, 60)) << "'";
    }
}

// The same import with standard error going to a pipe and to a terminal. A log gets no progress at
// all, and on the terminal a line that would look the same is not drawn again.
TEST(CliConventions, ZoneImportShowsProgressOnlyOnATerminalAndOnlyWhenItChanges)
{
    const CliFolder folder("127.0.0.1:1");
    const QString zone = folder.dir.filePath(QStringLiteral("cn.zone"));
    WriteFileAtomically(
        zone, "$ORIGIN cn.\na IN NS ns1.example.cn.\nb IN NS ns1.example.cn.\nc IN NS ns1.example.cn.\n");
    const QStringList arguments
        = {QStringLiteral("zone"), QStringLiteral("import"), zone, QStringLiteral("--ext"), QStringLiteral("cn")};
    const CliRun logged = folder.Run(arguments);
    EXPECT_EQ(logged.exitCode, 0) << logged.err;
    EXPECT_TRUE(logged.err.empty()) << logged.err;

    const std::string screen = OnATerminal(
        ShellWords(QStringList{QStringLiteral(DOMSCOUT_CLI_BINARY), QStringLiteral("--data-dir"), folder.dir.path()}
            + arguments),
        folder.Environment());
    std::vector<std::string> shown;
    // 20 is the length of the text searched for, so the five characters after it are the beginning
    // of the figure shown. Each drawing of the line adds one entry.
    for (size_t at = screen.find("importing the zone: "); at != std::string::npos;
         at = screen.find("importing the zone: ", at + 1))
        shown.push_back(screen.substr(at + 20, 5));
    EXPECT_FALSE(shown.empty()) << screen;
    // Two equal neighbours would mean that the line was drawn again without any change.
    EXPECT_TRUE(std::adjacent_find(shown.begin(), shown.end()) == shown.end()) << shown.size() << " lines";
    EXPECT_NE(screen.find("cn: 3 names"), std::string::npos) << screen;
}

// Piping into head is an everyday case: the reader leaves after one line and the next write fails.
// The run should end as after Ctrl-C, with code 3 and a state to go on from.
TEST(CliConventions, AClosedStandardOutputStopsLikeAnInterruptionQuietlyAndTheRunGoesOn)
{
    FakeWhoisServer whois(Answer);
    whois.SetDelayMs(200);
    // Shared by both rounds. That works because the resumed run at the end of a round finishes the
    // work and clears the state; otherwise the next one would be refused.
    const CliFolder folder(whois.Address());
    for (const bool quiet : {false, true}) {
        // Not Words(), which is always quiet: a loud run's progress and summary must stay away too.
        QStringList arguments = {QStringLiteral("-c"), QStringLiteral("\"$@\" | head -1; exit ${PIPESTATUS[0]}"),
            QStringLiteral("bash"), QStringLiteral(DOMSCOUT_CLI_BINARY), QStringLiteral("--data-dir"),
            folder.dir.path(), QStringLiteral("--format"), QStringLiteral("jsonl"), QStringLiteral("-j"),
            QStringLiteral("1"), QStringLiteral("--ext"), QStringLiteral("cn")};
        if (quiet)
            arguments += QStringLiteral("--quiet");
        // Twelve names at 200 ms each, one at a time: plenty remain when head has taken the first
        // record, so a later write is sure to meet the closed pipe.
        for (int i = 0; i < 12; ++i)
            arguments += QStringLiteral("free%1").arg(i);
        QProcess pipeline;
        pipeline.setProcessEnvironment(folder.Environment());
        pipeline.start(QStringLiteral("bash"), arguments);
        ASSERT_TRUE(pipeline.waitForFinished(30000));
        EXPECT_EQ(pipeline.exitCode(), 3) << "128 + 13: killed by SIGPIPE";
        // The single line is the one that head let through.
        EXPECT_EQ(Lines(pipeline.readAllStandardOutput().toStdString()).size(), 1u);
        const std::string err = pipeline.readAllStandardError().toStdString();
        const std::string statePath = folder.dir.filePath(QStringLiteral("domscout-cli.state.json")).toStdString();
        if (quiet) {
            EXPECT_EQ(err, "");
        } else {
            // The whole of standard error is compared, so neither progress nor summary may appear
            // beside the message. The command ends with -j 1 because the number of workers was
            // given as a flag.
            EXPECT_EQ(err,
                "domscout-cli: standard output was closed; the run's state is in " + statePath
                    + "; go on with: domscout-cli --data-dir " + folder.dir.path().toStdString() + " --resume -j 1\n");
        }
        EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(statePath))) << quiet;

        // Proves that the state is of use and also removes it for the second round.
        const CliRun resumed = folder.Run({QStringLiteral("--resume"), QStringLiteral("--quiet")});
        EXPECT_EQ(resumed.exitCode, 0) << resumed.err;
        EXPECT_FALSE(resumed.out.empty());
    }
}

// Checks the pinyin subcommand on arguments, on standard input and on a mix of both. Each text or
// line of input gives one line of output, so the two can be set side by side.
TEST(CliPinyin, EachTextOrLineOfStandardInputBecomesOneLineOfPinyin)
{
    const CliFolder folder("127.0.0.1:1"); // --data-dir comes first: a global flag before the subcommand
    struct Case {
        QStringList arguments;
        QByteArray input;
        std::string out;
    };
    // Some characters have several readings and the word decides: 长 is chang in 长城 but zhang in
    // 成长, 行 is hang in 银行. In 成长城市 the letters of 长城 stand side by side without being that word.
    const Case cases[] = {
        {{QStringLiteral("pinyin"), QStringLiteral("长城"), QStringLiteral("重庆"), QStringLiteral("音乐 ABC")}, {},
            "changcheng\nchongqing\nyinyueABC\n"},
        // No TEXT: standard input, blank lines and CR LF ends kept in step.
        {{QStringLiteral("pinyin")}, "中国银行\n\n成长城市\r\n银行",
            "zhongguoyinhang\n\nchengzhangchengshi\nyinhang\n"},
        // "-" reads standard input at its place; GBK where a line is not UTF-8.
        {{QStringLiteral("pinyin"), QStringLiteral("长城"), QStringLiteral("-"), QStringLiteral("重庆")},
            "\xD2\xF4\xC0\xD6\n", "changcheng\nyinyue\nchongqing\n"},
        {{QStringLiteral("-q"), QStringLiteral("pinyin"), QStringLiteral("--separator=-"), QStringLiteral("重庆 2008"),
             QStringLiteral("--format"), QStringLiteral("jsonl")},
            {}, "chong-qing-2-0-0-8\n"},
        {{QStringLiteral("pinyin"), QStringLiteral("--initials"), QStringLiteral("--separator"), QStringLiteral(" "),
             QStringLiteral("长城音乐"), QStringLiteral("--"), QStringLiteral("-x")},
            {}, "c c y y\n- x\n"},
        {{QStringLiteral("pinyin"), QStringLiteral("--initials"), QStringLiteral("音乐!")}, {}, "yy!\n"},
    };
    for (const Case &c : cases) {
        const CliRun run = folder.Run(c.arguments, c.input);
        EXPECT_EQ(run.exitCode, 0) << c.arguments.join(' ').toStdString() << ": " << run.err;
        EXPECT_EQ(run.out, c.out) << c.arguments.join(' ').toStdString();
        // A conversion has nothing to report, so standard error stays empty with and without -q.
        EXPECT_EQ(run.err, "");
    }
}

// A mistake in the options gives code 2 and one line with the subcommand's own prefix; an output
// that cannot be written gives code 1, the same division as in a search.
TEST(CliPinyin, AWrongOptionIsAUsageErrorAndAFullOutputAWriteError)
{
    const CliFolder folder("127.0.0.1:1");
    // An unknown option, an option whose value is lacking because the line ends, and a value for a
    // flag that takes none.
    for (const QStringList &arguments : {QStringList{QStringLiteral("pinyin"), QStringLiteral("--bogus")},
             QStringList{QStringLiteral("pinyin"), QStringLiteral("长城"), QStringLiteral("--separator")},
             QStringList{QStringLiteral("pinyin"), QStringLiteral("--initials=yes")}}) {
        const CliRun run = folder.Run(arguments);
        EXPECT_EQ(run.exitCode, 2) << arguments.join(' ').toStdString();
        EXPECT_EQ(run.out, "");
        EXPECT_TRUE(run.err.starts_with("domscout-cli pinyin: ")) << run.err;
        EXPECT_EQ(Lines(run.err).size(), 1u) << run.err;
    }

    QProcess full;
    full.setProcessEnvironment(folder.Environment());
    // Each write to /dev/full fails. The program has to notice this before it ends; otherwise it
    // would report success for text that was lost.
    full.setStandardOutputFile(QStringLiteral("/dev/full"));
    full.start(QStringLiteral(DOMSCOUT_CLI_BINARY), {QStringLiteral("pinyin"), QStringLiteral("长城")});
    ASSERT_TRUE(full.waitForFinished(60000));
    EXPECT_EQ(full.exitCode(), 1);
    EXPECT_NE(full.readAllStandardError().toStdString().find("cannot write standard output"), std::string::npos);

    const CliRun help = folder.Run({QStringLiteral("--help")});
    // The general help shows how the subcommand is called, and the subcommand's own help explains
    // its options.
    EXPECT_NE(help.out.find("domscout-cli pinyin [--separator S] [--initials] [TEXT...|-]"), std::string::npos);
    const CliRun own = folder.Run({QStringLiteral("pinyin"), QStringLiteral("--help")});
    EXPECT_EQ(own.exitCode, 0);
    EXPECT_NE(own.out.find("--initials"), std::string::npos) << own.out;
}
