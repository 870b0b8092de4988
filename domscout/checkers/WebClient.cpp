/*
 * Wraps the coroutine transfers in blocking calls. Get and Fetch both go through Perform, which
 * runs one transfer and records its failure for later queries.
 */
#include "checkers/WebClient.h"

TWebClient::TWebClient() : loop_(std::make_unique<TEventLoop>()), transfers_(std::make_unique<TWebTransfers>(*loop_))
{
}

TWebClient::~TWebClient()
{
    std::lock_guard guard(loopLock_);
    // Transfers go first, because they were built on the loop.
    transfers_.reset();
    loop_.reset();
}

void TWebClient::Disconnect()
{
    std::lock_guard guard(loopLock_);
    cancelled_ = true;
    if (loop_)
        loop_->Cancel();
}

bool TWebClient::Get(const std::string &url, std::string &body)
{
    Reply reply;
    const bool ok = Perform(url, true, reply);
    // Handed over even on failure, replacing what the caller had.
    body = std::move(reply.body);
    return ok;
}

bool TWebClient::Fetch(const std::string &url, Reply &reply)
{
    return Perform(url, false, reply);
}

bool TWebClient::Perform(const std::string &url, bool failOnError, Reply &reply)
{
    std::optional<TWebResult> result
        = Run<TWebResult>([&](TWebTransfers &transfers) { return transfers.Fetch(*this, url, failOnError); });
    // No result means the run was cancelled, so a Stopped failure is filled in.
    if (!result) {
        result.emplace();
        result->failure = ReasonCode::Stopped;
        result->errorText = "cancelled";
    }
    failureReason_ = result->failure;
    errorText_ = std::move(result->errorText);
    reply = std::move(result->reply);
    return result->answered;
}
