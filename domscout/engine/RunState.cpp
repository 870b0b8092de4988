/*
 * Saves a run so that it can go on later, reads it back, and keeps two processes from using one
 * state at a time. The state is a JSON file; the labels drawn so far stand in a second file beside
 * it, which grows by appending and is tied to the state by the run id in its first line. Drawn
 * labels have to be written before the state that counts them, since reading ignores surplus lines
 * but refuses missing ones. What is read is checked against what a run could have written, and the
 * first mismatch yields a reason instead of a state.
 */
#include "engine/RunState.h"

#include "engine/Extensions.h"
#include "settings/AtomicFile.h"
#include "util/NameTools.h"
#include "util/ReadableFile.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char kFormat[] = "domscout-run-state";
constexpr char kDrawnHeading[] = "domscout-drawn ";
// Bounds of what a run writes itself; a state beyond them was not written by one.
constexpr size_t kMostTextBytes = 255;
constexpr size_t kMostDrawnLabelBytes = 1024;
constexpr int32_t kMostShards = 1000000;

// Bytes from 0x80 up pass, so both UTF-8 and GBK texts are accepted; the cast keeps them from
// comparing as negative numbers.
bool HasControlBytes(std::string_view text)
{
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F;
    });
}

bool IsPlainText(std::string_view text, size_t mostBytes = kMostTextBytes)
{
    return text.size() <= mostBytes && !HasControlBytes(text);
}

// An empty path passes, as modes other than the dictionary have none. The bound counts UTF-16
// units, not bytes.
bool IsPlainPath(const QString &path)
{
    return path.size() <= 4096 && std::none_of(path.begin(), path.end(), [](QChar c) {
        return c.category() == QChar::Other_Control || c.category() == QChar::Other_Surrogate;
    });
}

constexpr const char *kOutputFormats[] = {"jsonl", "csv", "text"};

QJsonObject OutputJson(const TRunOutput &output)
{
    return {{QStringLiteral("path"), output.path}, {QStringLiteral("format"), QString::fromStdString(output.format)},
        {QStringLiteral("length"), static_cast<qint64>(output.length)}};
}

std::optional<TRunOutput> ReadOutput(const QJsonObject &json)
{
    TRunOutput output;
    output.path = json.value(QStringLiteral("path")).toString();
    output.format = json.value(QStringLiteral("format")).toString().toStdString();
    // The default of -1 makes a missing or non-numeric length fail the check below.
    output.length = json.value(QStringLiteral("length")).toInteger(-1);
    if (!IsPlainPath(output.path) || output.length < 0
        || std::none_of(std::begin(kOutputFormats), std::end(kOutputFormats),
            [&](const char *format) { return output.format == format; }))
        return std::nullopt;
    return output;
}

QJsonObject DictionaryJson(const TDictionaryFingerprint &dictionary)
{
    return {{QStringLiteral("size"), static_cast<qint64>(dictionary.size)},
        {QStringLiteral("sha256"), QString::fromStdString(dictionary.sha256)}};
}

std::optional<TDictionaryFingerprint> ReadDictionary(const QJsonObject &json)
{
    TDictionaryFingerprint dictionary;
    dictionary.size = json.value(QStringLiteral("size")).toInteger(-1);
    dictionary.sha256 = json.value(QStringLiteral("sha256")).toString().toStdString();
    // A SHA-256 digest has 32 bytes, so 64 hex digits; upper-case digits are refused.
    if (dictionary.size < 0 || dictionary.size > kMaxDictionaryBytes || dictionary.sha256.size() != 64
        || dictionary.sha256.find_first_not_of("0123456789abcdef") != std::string::npos)
        return std::nullopt;
    return dictionary;
}

// Turns each byte into the character with the same code, so that texts which are not valid UTF-8
// (a GBK prefix) survive the trip through JSON. The byte 0xC4 is stored as U+00C4, and BytesOf
// turns it back into 0xC4. Reading such bytes as UTF-8 would replace them for good.
QJsonValue Bytes(const std::string &bytes)
{
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// Undoes Bytes. A value that is missing or not a string gives an empty string, so the caller has
// to judge whether empty is allowed.
std::string BytesOf(const QJsonValue &value)
{
    return value.toString().toLatin1().toStdString();
}

QJsonArray ByteList(const std::vector<std::string> &items)
{
    QJsonArray array;
    for (const std::string &item : items)
        array.append(Bytes(item));
    return array;
}

std::vector<std::string> ByteListOf(const QJsonValue &value)
{
    std::vector<std::string> items;
    for (const QJsonValue item : value.toArray())
        items.push_back(BytesOf(item));
    return items;
}

// Holds only what decides which names are made and how they are asked. Workers, time-outs, proxy
// and zone settings are not saved: after ParseRunState they hold RunConfig's defaults until the
// caller sets them.
QJsonObject RulesJson(const RunConfig &config)
{
    QJsonObject rules;
    // The enums are saved by number, so renumbering one would change the meaning of states already
    // on disk.
    rules[QStringLiteral("mode")] = static_cast<int>(config.mode);
    rules[QStringLiteral("char_kind")] = static_cast<int>(config.charKind);
    rules[QStringLiteral("custom_chars")] = Bytes(config.customChars);
    rules[QStringLiteral("name_length")] = config.nameLength;
    rules[QStringLiteral("repeat_count")] = config.repeatCount;
    rules[QStringLiteral("prefix")] = Bytes(config.prefix);
    rules[QStringLiteral("suffix")] = Bytes(config.suffix);
    rules[QStringLiteral("dictionary_path")] = config.dictionaryPath;
    rules[QStringLiteral("word_list")] = ByteList(config.wordList);
    rules[QStringLiteral("single_name")] = Bytes(config.singleName);
    rules[QStringLiteral("extensions")] = ByteList(config.extensions);
    rules[QStringLiteral("method")] = static_cast<int>(config.method);
    rules[QStringLiteral("shard_index")] = config.shardIndex;
    rules[QStringLiteral("shard_count")] = config.shardCount;
    return rules;
}

// Fills `config` as it goes, so after false it may be half filled and must not be used.
bool ReadRules(const QJsonObject &rules, RunConfig &config)
{
    // A missing number reads as -1 and fails the range check, which has to come before the casts
    // to the enums.
    const int mode = rules.value(QStringLiteral("mode")).toInt(-1);
    const int kind = rules.value(QStringLiteral("char_kind")).toInt(-1);
    const int method = rules.value(QStringLiteral("method")).toInt(-1);
    if (mode < 0 || mode > 4 || kind < 0 || kind > 3 || method < 0 || method > 2)
        return false;
    config.mode = static_cast<RunMode>(mode);
    config.charKind = static_cast<CharKind>(kind);
    config.customChars = BytesOf(rules.value(QStringLiteral("custom_chars")));
    config.nameLength = rules.value(QStringLiteral("name_length")).toInt();
    config.repeatCount = rules.value(QStringLiteral("repeat_count")).toInt();
    config.prefix = BytesOf(rules.value(QStringLiteral("prefix")));
    config.suffix = BytesOf(rules.value(QStringLiteral("suffix")));
    config.dictionaryPath = rules.value(QStringLiteral("dictionary_path")).toString();
    config.wordList = ByteListOf(rules.value(QStringLiteral("word_list")));
    config.singleName = BytesOf(rules.value(QStringLiteral("single_name")));
    config.extensions = ByteListOf(rules.value(QStringLiteral("extensions")));
    config.method = static_cast<CheckMethod>(method);
    // Without shard fields the state stands for the whole space: part 0 of 1.
    config.shardIndex = rules.value(QStringLiteral("shard_index")).toInt(0);
    config.shardCount = rules.value(QStringLiteral("shard_count")).toInt(1);
    // As strict as the command line's flags: a number out of range can make
    // a name of two billion characters, a line break a second request line.
    const auto inLength = [](int32_t value) { return value >= 0 && value <= RunDefaults::kMaxNameLength; };
    if (!inLength(config.nameLength) || !inLength(config.repeatCount) || !IsPlainText(config.customChars)
        || !IsPlainText(config.prefix) || !IsPlainText(config.suffix) || !IsPlainText(config.singleName)
        || !IsPlainPath(config.dictionaryPath))
        return false;
    // The count of 3 takes in the literal's closing zero byte, so a word with a NUL is refused as
    // well as one with a line break.
    if (std::any_of(config.wordList.begin(), config.wordList.end(),
            [](const std::string &word) { return word.find_first_of("\r\n", 0, 3) != std::string::npos; }))
        return false;
    if (config.extensions.empty()
        || std::any_of(config.extensions.begin(), config.extensions.end(),
            [](const std::string &ext) { return ExtFromText(ext) == InvalidDomainNameExt; }))
        return false;
    // The index is 0-based: with 4 shards, 3 is the last one accepted. Validate also looks at the
    // disk, so a dictionary run is refused when its file is no longer there.
    return config.shardCount >= 1 && config.shardCount <= kMostShards && config.shardIndex >= 0
        && config.shardIndex < config.shardCount && !config.Validate();
}

// A name the run has not decided yet, as only a run can have queued it: a
// label a registry can be asked about, one of the run's extensions, and no
// more tries than the setting allows.
bool IsUndecidedName(const TJob &job, const RunConfig &config)
{
    return IsQueryableLabel(job.label)
        && std::find(config.extensions.begin(), config.extensions.end(), job.ext) != config.extensions.end()
        && job.tries >= 0 && job.tries <= RunDefaults::kMostTries;
}

// Words an error number from opening a file. Callers pass errno straight after the failed call,
// before another call can change it. ReadDrawnLabels puts a subject in front of the text;
// ReadRunState returns it alone.
QString OpenProblem(int error)
{
    switch (error) {
    case ELOOP:
        return QCoreApplication::translate("RunState", "是符号链接，不予读取");
    case EFBIG:
        return QCoreApplication::translate("RunState", "文件过大");
    case kNotRegularFile:
        return QCoreApplication::translate("RunState", "不是普通文件");
    default:
        return QCoreApplication::translate("RunState", "无法打开文件");
    }
}

// The drawn labels the state counts, from the file beside it, which must be
// this run's own.
bool ReadDrawnLabels(const QString &drawnPath, TRunState &state, QString &why)
{
    const int fd = OpenRegularFile(drawnPath, kMostDrawnLabelsBytes, TLinkRule::Refuse);
    if (fd < 0) {
        why = QCoreApplication::translate("RunState", "已抽取名称的记录文件%1").arg(OpenProblem(errno));
        return false;
    }
    // From here on the stream owns the descriptor and fclose closes it; only when fdopen fails is
    // it still to be closed by hand.
    std::FILE *file = ::fdopen(fd, "rb");
    if (!file) {
        ::close(fd);
        why = OpenProblem(errno);
        return false;
    }
    struct stat info { };
    ::fstat(fd, &info);
    bool fits = state.work.drawnCount <= info.st_size / 2; // a label and its line end at least
    char *line = nullptr;
    size_t room = 0;
    ssize_t length = fits ? ::getline(&line, &room, file) : -1;
    // The whole first line must match, run id included, so the labels of another run cannot be
    // mixed into this one.
    const std::string heading = kDrawnHeading + state.runId + "\n";
    const bool own = length >= 0 && std::string_view(line, static_cast<size_t>(length)) == heading;
    // Reads as many lines as the state counts and leaves the rest of the file unread.
    while (own && fits && static_cast<int64_t>(state.work.drawnLabels.size()) < state.work.drawnCount) {
        length = ::getline(&line, &room, file);
        // A last line without its line end was cut short while being written, so its label may be
        // only the beginning of one.
        if (length <= 1 || line[length - 1] != '\n') {
            fits = false;
            break;
        }
        const std::string_view label(line, static_cast<size_t>(length - 1));
        fits = IsPlainText(label, kMostDrawnLabelBytes);
        if (fits)
            state.work.drawnLabels.emplace_back(label);
    }
    // getline allocates the buffer and reuses or grows it on each call, so it is freed once, after
    // the last call, even when reading failed.
    std::free(line);
    std::fclose(file);
    if (!own) {
        why = QCoreApplication::translate("RunState", "已抽取名称的记录文件不属于这次搜索");
        return false;
    }
    if (!fits) {
        why = QCoreApplication::translate("RunState", "已抽取名称的记录文件不完整或已损坏");
        return false;
    }
    return true;
}

} // namespace

// The result is pasted into each saved state as it stands, so RunStateJson must be given exactly
// this text: one complete JSON object.
std::string RunRulesJson(const RunConfig &config)
{
    return QJsonDocument(RulesJson(config)).toJson(QJsonDocument::Compact).toStdString();
}

std::string RunStateJson(const TRunState &state, const std::string &rulesJson)
{
    QJsonObject root;
    root[QStringLiteral("format")] = QString::fromLatin1(kFormat);
    root[QStringLiteral("version")] = kRunStateVersion;
    root[QStringLiteral("run")] = QString::fromStdString(state.runId);
    root[QStringLiteral("position")] = static_cast<qint64>(state.work.sourcePosition);
    root[QStringLiteral("drawn_count")] = static_cast<qint64>(state.work.drawnCount);
    QJsonArray undecided;
    for (const TJob &job : state.work.undecided)
        undecided.append(QJsonArray{Bytes(job.label), Bytes(job.ext), job.tries});
    root[QStringLiteral("undecided")] = undecided;
    root[QStringLiteral("counts")] = QJsonObject{{QStringLiteral("free"), static_cast<qint64>(state.freeCount)},
        {QStringLiteral("taken"), static_cast<qint64>(state.takenCount)},
        {QStringLiteral("unknown"), static_cast<qint64>(state.unknownCount)}};
    // The output and dictionary keys are left out when unset; on reading, an absent key means
    // none, while a key with bad contents is an error.
    if (state.output)
        root[QStringLiteral("output")] = OutputJson(*state.output);
    if (state.dictionary)
        root[QStringLiteral("dictionary")] = DictionaryJson(*state.dictionary);
    // The rules, made once, go in as they are: a long word list is not
    // written out anew at every checkpoint.
    std::string json = QJsonDocument(root).toJson(QJsonDocument::Compact).toStdString();
    // Position 1 is just behind the opening brace, so {"format":...} becomes
    // {"rules":{...},"format":...}. The comma at the end is right only because root is never
    // empty.
    json.insert(1, "\"rules\":" + rulesJson + ",");
    return json;
}

// Returns the state without its drawn labels: it knows only their count, and ReadRunState adds
// them from the file beside it. `why` is set on each return without a state.
std::optional<TRunState> ParseRunState(std::string_view json, QString &why)
{
    QJsonParseError error{};
    const QJsonDocument document
        = QJsonDocument::fromJson(QByteArray(json.data(), static_cast<qsizetype>(json.size())), &error);
    // After a parse error this is just an empty object, so it can be read before the error is
    // checked.
    const QJsonObject root = document.object();
    if (error.error != QJsonParseError::NoError || !document.isObject()
        || root.value(QStringLiteral("format")).toString() != QLatin1String(kFormat)) {
        why = QCoreApplication::translate("RunState", "文件已损坏或不是搜索进度文件");
        return std::nullopt;
    }
    const int version = root.value(QStringLiteral("version")).toInt();
    // Format 2 is read by the same code. A dictionary run saved without a fingerprint gets past
    // this point and is refused further down.
    if (version != kRunStateVersion && version != 2) {
        why = QCoreApplication::translate("RunState", "文件来自其他版本的程序（格式 %1）")
                  .arg(root.value(QStringLiteral("version")).toInt());
        return std::nullopt;
    }
    TRunState state;
    if (!ReadRules(root.value(QStringLiteral("rules")).toObject(), state.config)) {
        why = QCoreApplication::translate("RunState", "文件中的搜索规则不完整");
        return std::nullopt;
    }
    state.runId = root.value(QStringLiteral("run")).toString().toStdString();
    // Missing numbers read as -1, so the check below refuses them together with negative ones.
    state.work.sourcePosition = root.value(QStringLiteral("position")).toInteger(-1);
    state.work.drawnCount = root.value(QStringLiteral("drawn_count")).toInteger(-1);
    const QJsonObject counts = root.value(QStringLiteral("counts")).toObject();
    state.freeCount = counts.value(QStringLiteral("free")).toInteger(-1);
    state.takenCount = counts.value(QStringLiteral("taken")).toInteger(-1);
    state.unknownCount = counts.value(QStringLiteral("unknown")).toInteger(-1);
    // The run id becomes part of the drawn file's heading line, so it has to pass the label test
    // too.
    if (state.runId.empty() || !IsQueryableLabel(state.runId) || state.work.sourcePosition < 0
        || state.work.drawnCount < 0 || state.freeCount < 0 || state.takenCount < 0 || state.unknownCount < 0) {
        why = QCoreApplication::translate("RunState", "文件中的进度数字无效");
        return std::nullopt;
    }
    if (const QJsonValue output = root.value(QStringLiteral("output")); !output.isUndefined()) {
        // A value that is not an object converts to an empty one, whose missing length ReadOutput
        // refuses.
        state.output = ReadOutput(output.toObject());
        if (!state.output) {
            why = QCoreApplication::translate("RunState", "文件中的输出文件信息无效");
            return std::nullopt;
        }
    }
    if (const QJsonValue dictionary = root.value(QStringLiteral("dictionary")); !dictionary.isUndefined()) {
        state.dictionary = ReadDictionary(dictionary.toObject());
        if (!state.dictionary) {
            why = QCoreApplication::translate("RunState", "文件中的词库校验信息无效");
            return std::nullopt;
        }
    }
    // Without what the dictionary held, the path alone could name any file
    // whose lines would go out as queries.
    if (state.config.mode == RunMode::Dictionary && !state.dictionary) {
        why = QCoreApplication::translate(
            "RunState", "文件中没有词库的校验信息（旧版本程序所写），无法确认词库未变；请重新开始搜索");
        return std::nullopt;
    }
    for (const QJsonValue item : root.value(QStringLiteral("undecided")).toArray()) {
        const QJsonArray job = item.toArray();
        // An item that is not an array has size 0 here and is refused too.
        if (job.size() != 3 || !job.at(2).isDouble()) {
            why = QCoreApplication::translate("RunState", "文件中的未完成名称不完整");
            return std::nullopt;
        }
        // A fraction such as 1.5 passes isDouble but makes toInt return -1, which IsUndecidedName
        // refuses.
        TJob undecided{BytesOf(job.at(0)), BytesOf(job.at(1)), job.at(2).toInt(-1), {}, {}, 0};
        if (!IsUndecidedName(undecided, state.config)) {
            why = QCoreApplication::translate("RunState", "文件中有无效的未完成名称");
            return std::nullopt;
        }
        state.work.undecided.push_back(std::move(undecided));
    }
    return state;
}

void WriteRunState(const QString &path, const TRunState &state, const std::string &rulesJson)
{
    WriteFileAtomically(path, RunStateJson(state, rulesJson), 0600, TLinks::Refuse);
}

namespace {

// An empty heading means append; any other starts the file anew. Only a fresh start looks for an
// old heading, empties the file and sets its mode. Throws TFileError on failure, with the
// descriptor closed.
void WriteDrawnLabels(const QString &path, const std::string &heading, const std::vector<std::string> &labels)
{
    const QString drawnPath = path + QStringLiteral(".drawn");
    // Non-blocking: a FIFO in its place is refused, not waited on.
    const int flags = O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | (heading.empty() ? O_APPEND : 0);
    const int fd = ::open(QFile::encodeName(drawnPath).constData(), flags, 0600);
    if (fd < 0)
        throw TFileError(drawnPath, errno == ELOOP ? "will not follow the symbolic link" : "cannot open", errno);
    struct stat info { };
    // EEXIST stands for something in the way that is not a regular file.
    int refused = ::fstat(fd, &info) != 0 ? errno : !S_ISREG(info.st_mode) ? EEXIST : 0;
    // A run starts the file anew only over one a run wrote: a file of the
    // same name that is not one is left as it is.
    if (refused == 0 && !heading.empty() && info.st_size > 0) {
        // One less than the array's size, to leave out the closing zero byte. The run id is not
        // compared, so a new run may replace the labels of an earlier one.
        char head[sizeof kDrawnHeading - 1];
        if (::pread(fd, head, sizeof head, 0) != static_cast<ssize_t>(sizeof head)
            || std::string_view(head, sizeof head) != kDrawnHeading)
            refused = EEXIST;
    }
    if (refused == 0 && !heading.empty() && ::ftruncate(fd, 0) != 0)
        refused = errno;
    if (refused != 0) {
        ::close(fd);
        throw TFileError(drawnPath, "will not replace a file that is not a run's own", refused);
    }
    std::string text = heading;
    for (const std::string &label : labels) {
        // A label with a line break could never be asked anyway.
        if (label.find_first_of("\r\n") == std::string::npos)
            text += label;
        text += '\n';
    }
    int error = 0;
    // The mode given to open counts only when the file is created; a file taken over would keep
    // its old one.
    if (!heading.empty() && ::fchmod(fd, 0600) != 0)
        error = errno;
    // write may take only part of the text, so the loop goes on from where it stopped; an
    // interrupted call is tried again.
    for (size_t written = 0; error == 0 && written < text.size();) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno != EINTR)
            error = errno;
        else if (n > 0)
            written += static_cast<size_t>(n);
    }
    // close can be the first call to report a failed write; an earlier error is kept in preference
    // to it.
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error != 0)
        throw TFileError(drawnPath, "cannot write", error);
}

} // namespace

void StartDrawnLabels(const QString &path, const std::string &runId, const std::vector<std::string> &labels)
{
    // Must stay the same text that ReadDrawnLabels builds for its comparison, line end included.
    WriteDrawnLabels(path, kDrawnHeading + runId + "\n", labels);
}

void AppendDrawnLabels(const QString &path, const std::vector<std::string> &labels)
{
    WriteDrawnLabels(path, {}, labels);
}

void RemoveRunState(const QString &path)
{
    // The state goes first: if the program ends in between, a drawn file without a state remains,
    // not a state whose labels are gone.
    QFile::remove(path);
    QFile::remove(path + QStringLiteral(".drawn"));
}

// Looks only at the format field, so a state of another version or with bad rules still counts as
// one. A file that cannot be opened or parsed does not.
bool HoldsRunState(const QString &path)
{
    const int fd = OpenRegularFile(path, kMostRunStateBytes, TLinkRule::Refuse);
    if (fd < 0)
        return false;
    QFile file;
    // Once opened, the QFile closes the descriptor itself; after a failed open it still belongs to
    // this function.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    return document.object().value(QStringLiteral("format")).toString() == QLatin1String(kFormat);
}

std::string NewRunId()
{
    const quint64 value = QRandomGenerator::system()->generate64();
    // Padded to 16 digits, so ids have one length: 255 becomes 00000000000000ff.
    return QByteArray::number(value, 16).rightJustified(16, '0').toStdString();
}

std::optional<TRunState> ReadRunState(const QString &path, QString &why)
{
    const int fd = OpenRegularFile(path, kMostRunStateBytes, TLinkRule::Refuse);
    if (fd < 0) {
        why = OpenProblem(errno);
        return std::nullopt;
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        why = OpenProblem(EIO);
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    file.close();
    std::optional<TRunState> state
        = ParseRunState(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())), why);
    // A run that has drawn nothing needs no file beside its state, so a missing one is no error
    // here.
    if (!state || state->work.drawnCount == 0)
        return state;
    // Lines past the count were added after the state was written.
    if (!ReadDrawnLabels(path + QStringLiteral(".drawn"), *state, why))
        return std::nullopt;
    return state;
}

namespace {

// The first line of every lock file the program makes, before the holder's
// process id: a file without it was not made by the program.
constexpr std::string_view kLockMarker = "domscout run-state lock\n";

// An inode number is unique only within its device, so both are compared.
bool SameFile(const struct stat &a, const struct stat &b)
{
    return a.st_ino == b.st_ino && a.st_dev == b.st_dev;
}

// A file shorter than the marker gives a short read and counts as not the program's own.
bool StartsWithLockMarker(int fd)
{
    char head[kLockMarker.size()];
    return ::pread(fd, head, sizeof head, 0) == static_cast<ssize_t>(sizeof head)
        && std::string_view(head, sizeof head) == kLockMarker;
}

QString NotOwnLock()
{
    return QCoreApplication::translate("RunState", "该文件不是本程序建立的锁文件，不予改动");
}

} // namespace

QString TRunStateLock::LockPathOf(const QString &statePath)
{
    return statePath + QStringLiteral(".domscout-lock");
}

TRunStateLock::~TRunStateLock()
{
    if (fd_ < 0)
        return;
    // Only the file held: another in its place is left alone.
    const QByteArray lockPath = QFile::encodeName(lockPath_);
    struct stat held { };
    struct stat named { };
    // The name is removed while the lock is still held. If the descriptor were closed first,
    // another process could lock the file and then lose it to this unlink.
    if (::fstat(fd_, &held) == 0 && ::lstat(lockPath.constData(), &named) == 0 && SameFile(held, named))
        ::unlink(lockPath.constData());
    ::close(fd_);
}

// False with `holder` set means that process has the lock, and `why` is left alone; false with
// `holder` 0 means a failure told in `why`. An fcntl lock belongs to the whole process: it keeps
// out other processes, not a second lock object in this one, and closing any descriptor of the
// file here lets it go.
bool TRunStateLock::Acquire(const QString &statePath, int64_t &holder, QString &why)
{
    holder = 0;
    lockPath_ = LockPathOf(statePath);
    const QByteArray lockPath = QFile::encodeName(lockPath_);
    const auto failed = [&why](int error) {
        why = error == ELOOP ? QCoreApplication::translate("RunState", "是符号链接，不予使用")
                             : QString::fromLocal8Bit(std::strerror(error));
        return false;
    };
    // A holder ending removes the file: a lock taken on the removed file
    // holds nothing, so it is taken again on the file the path names now.
    for (int attempt = 0; attempt < 20; ++attempt) {
        bool created = true;
        // O_EXCL tells a file made just now from one found there; only the latter has to show the
        // marker further down.
        int fd = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno == EEXIST) {
            // Looked at before it is opened: opening a device can do things.
            created = false;
            struct stat found { };
            if (::lstat(lockPath.constData(), &found) != 0) {
                if (errno == ENOENT)
                    continue; // released meanwhile
                return failed(errno);
            }
            if (!S_ISREG(found.st_mode)) {
                why = NotOwnLock();
                return false;
            }
            // The path may name something else since lstat: a link is refused by O_NOFOLLOW, and
            // the fstat below checks the kind again.
            fd = ::open(lockPath.constData(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
            if (fd < 0 && errno == ENOENT)
                continue;
        }
        if (fd < 0)
            return failed(errno);
        struct stat held { };
        if (::fstat(fd, &held) != 0 || !S_ISREG(held.st_mode)) {
            ::close(fd);
            why = NotOwnLock();
            return false;
        }
        // Start and length of zero cover the whole file, however long it grows.
        struct flock lock { };
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        if (::fcntl(fd, F_SETLK, &lock) != 0) {
            // Kept at once, because the calls below may change errno.
            const int error = errno;
            if (error == EACCES || error == EAGAIN) {
                // F_GETLK overwrites `lock` with the one in the way, or marks it F_UNLCK when that
                // has gone by now.
                if (::fcntl(fd, F_GETLK, &lock) == 0 && lock.l_type != F_UNLCK)
                    holder = lock.l_pid;
                ::close(fd);
                if (holder != 0)
                    return false;
                continue; // released meanwhile
            }
            ::close(fd);
            return failed(error);
        }
        struct stat named { };
        // Say A holds the lock and B has opened the file; A removes it and lets go. B then locks a
        // file without a name, while C can create and lock a new one.
        if (::lstat(lockPath.constData(), &named) != 0 || !SameFile(held, named)) {
            ::close(fd);
            continue;
        }
        // A file found there is taken over only when a run of the program
        // left it (killed before it could remove it).
        if (!created && !StartsWithLockMarker(fd)) {
            ::close(fd);
            why = NotOwnLock();
            return false;
        }
        const std::string note = std::string(kLockMarker) + std::to_string(::getpid()) + "\n";
        // The process id is for a person looking; the lock holds without it.
        [[maybe_unused]] const bool noted = ::ftruncate(fd, static_cast<off_t>(kLockMarker.size())) == 0
            && ::pwrite(fd, note.data(), note.size(), 0) == static_cast<ssize_t>(note.size());
        // Kept open until the destructor, since closing it would release the lock.
        fd_ = fd;
        return true;
    }
    // Twenty rounds without a lock or a known holder end as busy, with `holder` still 0.
    return failed(EBUSY);
}
