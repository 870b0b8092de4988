#pragma once

#include <chrono>
#include <optional>
#include <string>

// What a check found out about one name. A name is Free or Taken only when
// a registry said so; anything else is Unknown, with its reason.
enum class Verdict { Taken, Free, Unknown };

struct Outcome {
    Verdict verdict = Verdict::Unknown;
    // Shown to the user (UTF-8); empty for a plain Taken or Free.
    std::string reason;
    // When the server said when to ask again.
    std::optional<std::chrono::seconds> retryAfter;

    static Outcome Taken() { return {Verdict::Taken, {}, {}}; }
    static Outcome Free() { return {Verdict::Free, {}, {}}; }
    static Outcome Unknown(std::string why, std::optional<std::chrono::seconds> after = {})
    {
        return {Verdict::Unknown, std::move(why), after};
    }
};
