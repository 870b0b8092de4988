/*
 * Writes numbers in a chosen base and alphabet, draws random names and tests whether a label may
 * be queried. The number writer takes its digits one by one from a helper and then pads the
 * result. The name draw uses the process-wide generator: it reseeds first and then holds the
 * generator's lock for the whole body, in that order, because both steps take the same lock.
 */
#include "NameTools.h"

#include "SharedRandom.h"

#include <algorithm>
#include <cstdlib>

namespace {

char DigitFor(long long d, int base, std::string_view alphabet)
{
    // A digit past the end of a short alphabet falls through to the built-in characters below.
    if (!alphabet.empty() && static_cast<size_t>(d) < alphabet.size())
        return alphabet[static_cast<size_t>(d)];
    if (base == 26)
        return static_cast<char>('A' + d);
    if (d > 9)
        return static_cast<char>('A' + (d - 10));
    return static_cast<char>('0' + d);
}

} // namespace

std::string IntToBaseStr(long long Value, int MinLength, int Base, std::string_view Alphabet, std::string_view Pad)
{
    // The sign is dropped and the magnitude written; subtracting from unsigned zero also covers
    // the smallest long long, whose negation would overflow.
    unsigned long long n
        = Value < 0 ? 0ull - static_cast<unsigned long long>(Value) : static_cast<unsigned long long>(Value);
    std::string digits;
    if (Base < 2) {
        const char zero = DigitFor(0, Base, Alphabet);
        const size_t length = n == 0 ? 1 : static_cast<size_t>(std::max(MinLength, 1)) + 1;
        digits.assign(length, zero);
    } else {
        const auto base = static_cast<unsigned long long>(Base);
        // Remainders come out lowest digit first: 28 in base 26 gives C, then B, and the reversal
        // makes BC. The do loop still writes one digit for 0.
        do {
            digits.push_back(DigitFor(static_cast<long long>(n % base), Base, Alphabet));
            n /= base;
        } while (n != 0);
        std::reverse(digits.begin(), digits.end());
    }
    if (Pad.empty() || static_cast<long long>(digits.size()) >= MinLength)
        return digits;

    std::string padding;
    while (static_cast<long long>(padding.size() + digits.size()) < MinLength)
        padding.insert(0, Pad);
    return padding + digits;
}

std::string RandomName(int Length, int RepeatCount, int Kind, std::string_view CustomChars)
{
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz";
    static constexpr char kDigits[] = "0123456789";

    SharedRandom::ReseedFromClock();
    std::string body;
    if (Length > 0)
        body.reserve(static_cast<size_t>(Length));
    {
        SharedRandom::Batch draw;
        for (int i = 0; i < Length; ++i) {
            switch (Kind) {
            case 0:
                body.push_back(kLetters[draw.Below(26)]);
                break;
            case 1:
                body.push_back(kDigits[draw.Below(10)]);
                break;
            case 2:
                // 0..10 of 36 pick a digit: a digit 11 times in 36.
                if (draw.Below(36) <= 10)
                    body.push_back(kDigits[draw.Below(10)]);
                else
                    body.push_back(kLetters[draw.Below(26)]);
                break;
            case 3:
                if (!CustomChars.empty())
                    body.push_back(CustomChars[draw.Below(static_cast<uint32_t>(CustomChars.size()))]);
                break;
            default:
                break;
            }
        }
    }

    std::string result;
    // A RepeatCount of -1 or less gives no copies, hence an empty name.
    const int copies = RepeatCount + 1;
    if (copies > 0 && !body.empty()) {
        result.reserve(body.size() * static_cast<size_t>(copies));
        for (int i = 0; i < copies; ++i)
            result += body;
    }
    return result;
}

bool IsQueryableLabel(std::string_view label)
{
    // Emptiness is tested first, since front and back need at least one byte.
    if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-')
        return false;
    return std::all_of(label.begin(), label.end(),
        [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-'; });
}
