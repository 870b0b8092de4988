#include "engine/SearchControl.h"

#include "Version.h"
#include "checkers/DnsCheck.h"
#include "checkers/TextTools.h"
#include "engine/DictionaryFile.h"
#include "engine/pDM_Common.h"
#include "engine/pThread_BaseCheck.h"

#include <QDeadlineTimer>
#include <QThread>

#include <algorithm>

namespace {

constexpr int kRedirectProbes = 10;
constexpr int kThreadCountFallback = 10;
constexpr int kShutdownWaitMs = 2000;

} // namespace

QString ApplicationTitle()
{
    return QStringLiteral("Namorra " DOMSCOUT_VERSION_TEXT);
}

TSearchControl::TSearchControl(TDM_Common &dm, QObject *parent) : QObject(parent), dm_(dm)
{
}

TSearchControl::~TSearchControl()
{
    Shutdown();
}

int32_t TSearchControl::RunningThreads() const
{
    return dm_.RunningThreads;
}

std::vector<QString> TSearchControl::SearchThreadNames() const
{
    std::vector<QString> names;
    for (const auto &entry : SearchThreads)
        names.push_back(entry.first);
    return names;
}

void TSearchControl::StartSearch(const TSearchRules &rules)
{
    // Read the dictionary first, so that a file that cannot be read leaves
    // the lists of the last run as they were.
    std::vector<std::string> dictionary;
    if (rules.ModeIndex == 2)
        dictionary = ReadDictionaryFile(rules.DictionaryPath);

    dm_.ResetResults();
    dm_.NameLength = rules.NameLength;
    // Blanks typed around a text are no part of a name.
    dm_.Prefix = TrimBlanks(rules.Prefix);
    dm_.Suffix = TrimBlanks(rules.Suffix);
    dm_.CharKind = rules.CharKind;
    dm_.Position = 0;
    switch (rules.ModeIndex) {
    case 0:
    case 1:
        dm_.RepeatCount = rules.RepeatCount;
        dm_.SearchMode = static_cast<uint8_t>(rules.ModeIndex);
        break;
    case 2:
        dm_.RepeatCount = rules.RepeatCount;
        dm_.SearchMode = 2;
        dm_.Dictionary = std::move(dictionary);
        break;
    case 3:
        dm_.RepeatCount = rules.RepeatCount;
        dm_.SearchMode = 3;
        break;
    default:
        dm_.RepeatCount = 0;
        dm_.SearchMode = 3;
        dm_.WordList = {std::string(TrimBlanks(rules.SingleName))};
        break;
    }
    static constexpr uint8_t kAlphabetOfKind[] = {1, 0, 2, 3};
    dm_.Alphabet = rules.CharKind >= 0 && rules.CharKind <= 3 ? kAlphabetOfKind[rules.CharKind] : 3;
    if (dm_.Extensions.empty())
        dm_.Extensions = {"com"};

    dm_.RedirectAddresses.clear();
    DetectDnsRedirect(*dm_.Resolver, kRedirectProbes, dm_.RedirectAddresses);

    const int32_t count = dm_.WorkOptions.ThreadCount < 1 ? kThreadCountFallback : dm_.WorkOptions.ThreadCount;
    dm_.RunningThreads = count;
    running_ = true;
    // No worker can end before this returns: each first waits for its name
    // step, which the main thread serves only afterwards.
    for (int32_t i = 0; i < count; ++i) {
        auto worker = std::make_unique<TThread_BaseCheck>(
            dm_, dispatcher_, [this](TThread_BaseCheck *done) { SearchThreadDone(done); });
        SearchThreads.emplace_back(QStringLiteral("Search%1").arg(i), worker.get());
        workers_.push_back(std::move(worker));
    }
}

void TSearchControl::StopSearch(bool closing)
{
    emit dm_.StatusCaptionChanged(QStringLiteral("（正在停止搜索进程，请稍候...）"));
    emit dm_.TrayHintChanged(ApplicationTitle());
    for (const auto &entry : SearchThreads)
        entry.second->StopCheck();
    SearchThreads.clear();
    if (!closing)
        dm_.Stopping = true;
}

void TSearchControl::EndStopping()
{
    dm_.Stopping = false;
}

void TSearchControl::SearchThreadDone(TThread_BaseCheck *worker)
{
    // The worker's loop has returned: release it.
    std::erase_if(SearchThreads, [worker](const auto &entry) { return entry.second == worker; });
    const auto owned = std::find_if(workers_.begin(), workers_.end(),
                                    [worker](const auto &candidate) { return candidate.get() == worker; });
    if (owned != workers_.end()) {
        std::unique_ptr<TThread_BaseCheck> released = std::move(*owned);
        workers_.erase(owned);
        released.reset();
    }

    if (--dm_.RunningThreads != 0)
        return;
    running_ = false;
    emit dm_.StatusCaptionChanged(QStringLiteral("（已经准备好，随时可以开始进行域名搜索了～）"));
    emit SearchEnded(dm_.Stopping);
}

bool TSearchControl::Shutdown()
{
    const auto allFinished = [this] {
        return std::all_of(workers_.begin(), workers_.end(), [](const auto &w) { return w->Finished(); });
    };
    if (!shutDown_) {
        shutDown_ = true;
        for (const auto &worker : workers_)
            worker->StopCheck();
        SearchThreads.clear();
        dispatcher_.Close();
        const QDeadlineTimer deadline(kShutdownWaitMs);
        while (!deadline.hasExpired() && !allFinished())
            QThread::msleep(5);
        running_ = false;
    }
    if (!allFinished())
        return false;
    workers_.clear();
    return true;
}
