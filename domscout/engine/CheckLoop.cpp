#include "engine/CheckLoop.h"

#include "engine/MainThreadDispatcher.h"
#include "engine/ResultStore.h"
#include "engine/RunContext.h"
#include "util/IdnName.h"
#include "zone/ZoneSet.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace {

constexpr int kLoopNiceness = 5;
// A loop with room and nothing to start looks again this often at the
// latest: a job that ended on another loop may have freed a registry.
constexpr auto kLookAgainAfter = std::chrono::milliseconds(10);

} // namespace

TCheckLoop::TCheckLoop(std::shared_ptr<const TRunContext> run, int queries,
    std::shared_ptr<std::atomic<int>> blockingCalls, TMainThreadDispatcher &dispatcher, EndEvent onEnd)
    : run_(std::move(run)), queries_(std::max(1, queries)), dispatcher_(dispatcher), onEnd_(std::move(onEnd)),
      loop_(std::move(blockingCalls)), checker_(loop_, *run_)
{
}

TCheckLoop::~TCheckLoop()
{
    Stop();
    if (thread_.joinable())
        thread_.join();
}

void TCheckLoop::Start()
{
    thread_ = std::thread([this] { Run(); });
}

void TCheckLoop::Stop()
{
    loop_.Cancel();
}

void TCheckLoop::Run()
{
    // Below the thread that draws the window: with hundreds of queries in
    // flight on a busy machine, the window still gets its turn at once.
    const pid_t self = static_cast<pid_t>(::syscall(SYS_gettid));
    errno = 0;
    const int niceness = ::getpriority(PRIO_PROCESS, static_cast<id_t>(self));
    if (errno == 0)
        ::setpriority(PRIO_PROCESS, static_cast<id_t>(self), std::min(niceness + kLoopNiceness, 19));
    loop_.Post([this] { Fill(); });
    loop_.Run();
    finished_ = true;
    dispatcher_.Post([this] {
        if (onEnd_)
            onEnd_(this);
    });
}

void TCheckLoop::Fill()
{
    // A job that ends at once (settled, or cut by a stop) calls Fill again
    // from inside: it only asks for another round here.
    if (filling_) {
        fillAgain_ = true;
        return;
    }
    filling_ = true;
    bool finished = false;
    std::optional<TScheduler::Clock::time_point> askAgainAt;
    do {
        fillAgain_ = false;
        while (inFlight_ < queries_ && !loop_.Cancelled()) {
            TScheduler::Offer offer = run_->scheduler->TryNext();
            if (!offer.job) {
                finished = offer.finished;
                askAgainAt = offer.askAgainAt;
                break;
            }
            ++inFlight_;
            Spawn(
                Decide(std::move(*offer.job)),
                [this](bool) {
                    --inFlight_;
                    Fill();
                },
                [this](std::exception_ptr) {
                    --inFlight_;
                    Fill();
                });
        }
    } while (fillAgain_);
    filling_ = false;

    if (lookAgain_)
        loop_.CancelTimer(*std::exchange(lookAgain_, std::nullopt));
    if (inFlight_ == 0 && (finished || loop_.Cancelled())) {
        loop_.Quit();
        return;
    }
    if (inFlight_ < queries_ && !finished) {
        const auto latest = TEventLoop::Clock::now() + kLookAgainAfter;
        lookAgain_ = loop_.AddTimer(askAgainAt ? std::min(*askAgainAt, latest) : latest, [this] {
            lookAgain_.reset();
            Fill();
        });
    }
}

Task<bool> TCheckLoop::Decide(TJob job)
{
    TDecidedName name;
    name.domainName = job.label + "." + job.ext;
    name.labelLength = IdnWrittenLabelLength(name.domainName, static_cast<int32_t>(job.label.size()));
    name.ext = job.ext;
    Outcome outcome;
    if (job.settled) {
        outcome = *job.settled;
    } else {
        try {
            outcome
                = co_await checker_.Check(name.domainName, name.ext, job.tries + 1 >= run_->config.maxTries, job.stage);
        } catch (const std::exception &) {
            // No descriptor or memory for this name: it alone stays undecided.
            outcome = Outcome::Passing(ReasonCode::NoResources);
        }
    }
    if (loop_.Cancelled()) {
        run_->scheduler->Abandon(job); // cut short by the stop: nothing decided it
        co_return false;
    }
    if (!job.settled && job.stage == JobStage::Registry && checker_.NeedsWebReport(job.ext, outcome)) {
        run_->scheduler->ToWebReport(job, outcome);
        co_return false; // its web report decides
    }
    if (!run_->scheduler->Finish(job, outcome))
        co_return false; // this one comes back later
    if (job.settled && job.settledBy != DecidedBy::None) {
        name.method = job.settledBy;
        name.server = run_->zones ? run_->zones->SourceOf(job.ext) : std::string();
    } else if (job.settled) {
        checker_.NameTheRegistryNotAsked(name, job.stage);
    } else {
        name.method = outcome.method;
        name.server = std::move(outcome.server);
    }
    name.verdict = outcome.verdict;
    name.reasonCode = outcome.reasonCode;
    name.reason = outcome.Reason();
    name.expiryDate = outcome.expiryDate;
    name.tries = job.tries;
    name.checkedAt = std::chrono::system_clock::now();
    run_->results->Add(std::move(name));
    run_->scheduler->Reported(job);
    co_return true;
}
