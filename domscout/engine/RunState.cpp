#include "engine/RunState.h"

#include "settings/AtomicFile.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cerrno>
#include <cstdio>
#include <fstream>

namespace {

constexpr char kFormat[] = "domscout-run-state";
constexpr qint64 kMostBytes = 1LL << 30;

QJsonValue Bytes(const std::string &bytes)
{
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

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

QJsonObject RulesJson(const RunConfig &config)
{
    QJsonObject rules;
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

bool ReadRules(const QJsonObject &rules, RunConfig &config)
{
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
    config.shardIndex = rules.value(QStringLiteral("shard_index")).toInt(0);
    config.shardCount = rules.value(QStringLiteral("shard_count")).toInt(1);
    return !config.extensions.empty() && config.shardCount >= 1 && config.shardIndex >= 0
        && config.shardIndex < config.shardCount;
}

} // namespace

std::string RunRulesJson(const RunConfig &config)
{
    return QJsonDocument(RulesJson(config)).toJson(QJsonDocument::Compact).toStdString();
}

std::string RunStateJson(const TRunState &state, const std::string &rulesJson)
{
    QJsonObject root;
    root[QStringLiteral("format")] = QString::fromLatin1(kFormat);
    root[QStringLiteral("version")] = kRunStateVersion;
    root[QStringLiteral("position")] = static_cast<qint64>(state.work.sourcePosition);
    root[QStringLiteral("drawn_count")] = static_cast<qint64>(state.work.drawnCount);
    QJsonArray undecided;
    for (const TJob &job : state.work.undecided)
        undecided.append(QJsonArray{Bytes(job.label), Bytes(job.ext), job.tries});
    root[QStringLiteral("undecided")] = undecided;
    root[QStringLiteral("counts")] = QJsonObject{{QStringLiteral("free"), static_cast<qint64>(state.freeCount)},
        {QStringLiteral("taken"), static_cast<qint64>(state.takenCount)},
        {QStringLiteral("unknown"), static_cast<qint64>(state.unknownCount)}};
    // The rules, made once, go in as they are: a long word list is not
    // written out anew at every checkpoint.
    std::string json = QJsonDocument(root).toJson(QJsonDocument::Compact).toStdString();
    json.insert(1, "\"rules\":" + rulesJson + ",");
    return json;
}

std::optional<TRunState> ParseRunState(std::string_view json, QString &why)
{
    QJsonParseError error{};
    const QJsonDocument document
        = QJsonDocument::fromJson(QByteArray(json.data(), static_cast<qsizetype>(json.size())), &error);
    const QJsonObject root = document.object();
    if (error.error != QJsonParseError::NoError || !document.isObject()
        || root.value(QStringLiteral("format")).toString() != QLatin1String(kFormat)) {
        why = QCoreApplication::translate("RunState", "文件已损坏或不是搜索进度文件");
        return std::nullopt;
    }
    if (root.value(QStringLiteral("version")).toInt() != kRunStateVersion) {
        why = QCoreApplication::translate("RunState", "文件来自其他版本的程序（格式 %1）")
                  .arg(root.value(QStringLiteral("version")).toInt());
        return std::nullopt;
    }
    TRunState state;
    if (!ReadRules(root.value(QStringLiteral("rules")).toObject(), state.config)) {
        why = QCoreApplication::translate("RunState", "文件中的搜索规则不完整");
        return std::nullopt;
    }
    state.work.sourcePosition = root.value(QStringLiteral("position")).toInteger();
    state.work.drawnCount = root.value(QStringLiteral("drawn_count")).toInteger();
    for (const QJsonValue item : root.value(QStringLiteral("undecided")).toArray()) {
        const QJsonArray job = item.toArray();
        if (job.size() != 3) {
            why = QCoreApplication::translate("RunState", "文件中的未完成名称不完整");
            return std::nullopt;
        }
        state.work.undecided.push_back(TJob{BytesOf(job.at(0)), BytesOf(job.at(1)), job.at(2).toInt(), {}, {}, 0});
    }
    const QJsonObject counts = root.value(QStringLiteral("counts")).toObject();
    state.freeCount = counts.value(QStringLiteral("free")).toInteger();
    state.takenCount = counts.value(QStringLiteral("taken")).toInteger();
    state.unknownCount = counts.value(QStringLiteral("unknown")).toInteger();
    return state;
}

void WriteRunState(const QString &path, const TRunState &state, const std::string &rulesJson)
{
    WriteFileAtomically(path, RunStateJson(state, rulesJson), 0600);
}

void AppendDrawnLabels(const QString &path, const std::vector<std::string> &labels, bool fresh)
{
    const QString drawnPath = path + QStringLiteral(".drawn");
    std::FILE *file = std::fopen(QFile::encodeName(drawnPath).constData(), fresh ? "we" : "ae");
    if (!file)
        throw TFileError(drawnPath, "cannot open", errno);
    for (const std::string &label : labels) {
        // A label with a line break could never be asked anyway.
        if (label.find_first_of("\r\n") == std::string::npos) {
            std::fwrite(label.data(), 1, label.size(), file);
            std::fputc('\n', file);
        } else {
            std::fputs("\n", file);
        }
    }
    const bool written = std::fflush(file) == 0;
    std::fclose(file);
    if (!written)
        throw TFileError(drawnPath, "cannot write", EIO);
}

void RemoveRunState(const QString &path)
{
    QFile::remove(path);
    QFile::remove(path + QStringLiteral(".drawn"));
}

std::optional<TRunState> ReadRunState(const QString &path, QString &why)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        why = QCoreApplication::translate("RunState", "无法打开文件");
        return std::nullopt;
    }
    if (file.size() > kMostBytes) {
        why = QCoreApplication::translate("RunState", "文件过大");
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    std::optional<TRunState> state
        = ParseRunState(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())), why);
    if (!state || state->work.drawnCount <= 0)
        return state;
    // Lines past the count were added after the state was written.
    std::ifstream drawn(QFile::encodeName(path + QStringLiteral(".drawn")).toStdString(), std::ios::binary);
    std::string label;
    while (static_cast<int64_t>(state->work.drawnLabels.size()) < state->work.drawnCount && std::getline(drawn, label))
        state->work.drawnLabels.push_back(label);
    if (static_cast<int64_t>(state->work.drawnLabels.size()) < state->work.drawnCount) {
        why = QCoreApplication::translate("RunState", "缺少已抽取名称的记录文件");
        return std::nullopt;
    }
    return state;
}
