#include "engine/RunState.h"

#include "settings/AtomicFile.h"

#include <QByteArray>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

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

std::string RunStateJson(const TRunState &state)
{
    QJsonObject root;
    root[QStringLiteral("format")] = QString::fromLatin1(kFormat);
    root[QStringLiteral("version")] = kRunStateVersion;
    root[QStringLiteral("rules")] = RulesJson(state.config);
    root[QStringLiteral("position")] = static_cast<qint64>(state.work.sourcePosition);
    root[QStringLiteral("drawn")] = ByteList(state.work.drawnLabels);
    QJsonArray undecided;
    for (const TJob &job : state.work.undecided)
        undecided.append(QJsonArray{Bytes(job.label), Bytes(job.ext), job.tries});
    root[QStringLiteral("undecided")] = undecided;
    root[QStringLiteral("counts")] = QJsonObject{{QStringLiteral("free"), static_cast<qint64>(state.freeCount)},
        {QStringLiteral("taken"), static_cast<qint64>(state.takenCount)},
        {QStringLiteral("unknown"), static_cast<qint64>(state.unknownCount)}};
    return QJsonDocument(root).toJson(QJsonDocument::Compact).toStdString();
}

std::optional<TRunState> ParseRunState(std::string_view json, QString &why)
{
    QJsonParseError error{};
    const QJsonDocument document
        = QJsonDocument::fromJson(QByteArray(json.data(), static_cast<qsizetype>(json.size())), &error);
    const QJsonObject root = document.object();
    if (error.error != QJsonParseError::NoError || !document.isObject()
        || root.value(QStringLiteral("format")).toString() != QLatin1String(kFormat)) {
        why = QStringLiteral("文件已损坏或不是搜索进度文件");
        return std::nullopt;
    }
    if (root.value(QStringLiteral("version")).toInt() != kRunStateVersion) {
        why = QStringLiteral("文件来自其他版本的程序（格式 %1）").arg(root.value(QStringLiteral("version")).toInt());
        return std::nullopt;
    }
    TRunState state;
    if (!ReadRules(root.value(QStringLiteral("rules")).toObject(), state.config)) {
        why = QStringLiteral("文件中的搜索规则不完整");
        return std::nullopt;
    }
    state.work.sourcePosition = root.value(QStringLiteral("position")).toInteger();
    state.work.drawnLabels = ByteListOf(root.value(QStringLiteral("drawn")));
    for (const QJsonValue item : root.value(QStringLiteral("undecided")).toArray()) {
        const QJsonArray job = item.toArray();
        if (job.size() != 3) {
            why = QStringLiteral("文件中的未完成名称不完整");
            return std::nullopt;
        }
        state.work.undecided.push_back(TJob{BytesOf(job.at(0)), BytesOf(job.at(1)), job.at(2).toInt(), {}, 0});
    }
    const QJsonObject counts = root.value(QStringLiteral("counts")).toObject();
    state.freeCount = counts.value(QStringLiteral("free")).toInteger();
    state.takenCount = counts.value(QStringLiteral("taken")).toInteger();
    state.unknownCount = counts.value(QStringLiteral("unknown")).toInteger();
    return state;
}

void WriteRunState(const QString &path, const TRunState &state)
{
    WriteFileAtomically(path, RunStateJson(state), 0600);
}

std::optional<TRunState> ReadRunState(const QString &path, QString &why)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        why = QStringLiteral("无法打开文件");
        return std::nullopt;
    }
    if (file.size() > kMostBytes) {
        why = QStringLiteral("文件过大");
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    return ParseRunState(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())), why);
}
