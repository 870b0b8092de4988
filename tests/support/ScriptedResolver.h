#pragma once

#include "checkers/DnsCheck.h"

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

// A resolver whose answers the test writes: fixed names, and an answer for
// every other name (none, or a redirect address). As it comes, it knows no
// name at all.
class ScriptedResolver : public TResolver {
public:
    std::map<std::string, std::string> answers;
    std::function<std::optional<std::string>(const std::string &)> otherwise
        = [](const std::string &) { return std::nullopt; };

    std::optional<std::string> LookupIPv4(const std::string &host) override
    {
        {
            std::lock_guard guard(lock_);
            asked_.push_back(host);
        }
        const auto found = answers.find(host);
        if (found != answers.end())
            return found->second;
        return otherwise(host);
    }

    std::vector<std::string> Asked()
    {
        std::lock_guard guard(lock_);
        return asked_;
    }

private:
    std::mutex lock_;
    std::vector<std::string> asked_;
};
