#include "engine/CandidateSource.h"

#include "util/IdnName.h"
#include "util/NameTools.h"
#include "util/TextTools.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

constexpr int kRandomDraws = 100;
// Sequential names that cannot be queried, one after the other, that end a
// run: past this the rules (a custom character that no domain name holds)
// give nothing usable.
constexpr int64_t kSequentialSkipsInARow = 1000000;

struct Digits {
    int base = 10;
    std::string_view alphabet = "0123456789";
    std::string_view pad = "0";
};

Digits DigitsOf(CharKind kind, const std::string &customChars)
{
    switch (kind) {
    case CharKind::Letters:
        return {26, "ABCDEFGHIJKLMNOPQRSTUVWXYZ", "A"};
    case CharKind::Digits:
        return {};
    case CharKind::LettersAndDigits:
        return {36, "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ", "0"};
    case CharKind::Custom:
        break;
    }
    const std::string_view custom(customChars);
    return {static_cast<int>(custom.size()), custom, custom.substr(0, 1)};
}

} // namespace

void TCandidateSource::Reset(
    const RunConfig &config, std::vector<std::string> dictionary, std::unique_ptr<TDictionaryStream> stream)
{
    std::lock_guard guard(lock_);
    mode_ = config.mode;
    charKind_ = config.charKind;
    customChars_ = config.customChars;
    nameLength_ = config.nameLength;
    repeatCount_ = config.mode == RunMode::SingleName ? 0 : config.repeatCount;
    // Blanks typed around a text are no part of a name.
    prefix_ = std::string(TrimBlanks(config.prefix));
    suffix_ = std::string(TrimBlanks(config.suffix));
    switch (config.mode) {
    case RunMode::Dictionary:
        list_ = std::move(dictionary);
        stream_ = std::move(stream);
        break;
    case RunMode::WordList:
        list_ = config.wordList;
        break;
    case RunMode::SingleName:
        list_ = {std::string(TrimBlanks(config.singleName))};
        break;
    default:
        list_.clear();
        break;
    }
    if (config.mode != RunMode::Dictionary)
        stream_.reset();
    skipped_ = 0;
    counterValid_ = false;
    drawn_.Clear();
    shardCount_ = std::max(1, config.shardCount);
    shardIndex_ = std::clamp(config.shardIndex, 0, shardCount_ - 1);
    const int64_t space = SpaceSize();
    position_ = space * shardIndex_ / shardCount_;
    end_ = space * (shardIndex_ + 1) / shardCount_;
}

int64_t TCandidateSource::SpaceSize() const
{
    switch (mode_) {
    case RunMode::Random:
        return 0;
    case RunMode::Sequential: {
        const Digits digits = DigitsOf(charKind_, customChars_);
        if (nameLength_ <= 0 || digits.base < 1)
            return 0;
        const double space = std::pow(static_cast<double>(digits.base), nameLength_);
        return static_cast<int64_t>(std::min(space, static_cast<double>(INT32_MAX)));
    }
    default:
        return stream_ ? stream_->Count() : static_cast<int64_t>(list_.size());
    }
}

bool TCandidateSource::InThisShard(const std::string &label) const
{
    if (shardCount_ <= 1)
        return true;
    // FNV-1a over the lowered label: the same on every machine.
    uint64_t hash = 14695981039346656037ull;
    for (const char c : AsciiLower(label)) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return hash % static_cast<uint64_t>(shardCount_) == static_cast<uint64_t>(shardIndex_);
}

bool TCandidateSource::Next(std::string &label)
{
    std::lock_guard guard(lock_);
    int64_t skippedInARow = 0;
    for (;;) {
        bool more = false;
        switch (mode_) {
        case RunMode::Random:
            more = NextRandom(label);
            break;
        case RunMode::Sequential:
            more = NextSequential(label);
            break;
        default:
            more = NextFromList(label);
            break;
        }
        if (!more)
            return false;
        if (IsQueryableLabel(label))
            return true;
        // A label in Chinese (or any other script) is asked in its xn-- form.
        TIdnLabel idn = IdnQueryLabel(label);
        if (!idn.queryForm.empty()) {
            label = std::move(idn.queryForm);
            return true;
        }
        // Never sent to a server, never filed: counted for the end of the run.
        ++skipped_;
        ++skippedInARow;
        if ((mode_ == RunMode::Random && skippedInARow >= kRandomDraws)
            || (mode_ == RunMode::Sequential && skippedInARow >= kSequentialSkipsInARow))
            return false;
    }
}

bool TCandidateSource::NextRandom(std::string &label)
{
    // Letters keep their case in this mode.
    std::string drawn;
    bool fresh = false;
    int draws = 0;
    // Another shard's names are no draws of ours; a shard whose part of a
    // tiny space is empty ends after a bounded number of attempts.
    const int attempts = kRandomDraws * 8 * shardCount_;
    for (int attempt = 0; draws < kRandomDraws && !fresh && attempt < attempts; ++attempt) {
        const std::string body = RandomName(nameLength_, repeatCount_, static_cast<int>(charKind_), customChars_);
        std::string candidate(TrimBlanks(prefix_ + body + suffix_));
        if (!InThisShard(candidate))
            continue;
        ++draws;
        drawn = std::move(candidate);
        fresh = !drawn_.ContainsIgnoringCase(drawn);
    }
    if (draws == 0)
        return false;
    // The last draw is remembered even when it repeated an earlier one.
    drawn_.Append(drawn);
    label = std::move(drawn);
    return fresh;
}

bool TCandidateSource::NextSequential(std::string &label)
{
    const Digits digits = DigitsOf(charKind_, customChars_);
    // The counter cannot pass the largest signed 32-bit value: the run ends there.
    if (position_ >= end_ || position_ >= INT32_MAX || digits.base < 1)
        return false;
    // The next position steps the counter's digits on; any other one
    // (a new run, a shard's start, a position set from outside) writes them anew.
    if (!counterValid_ || position_ != counterPosition_ + 1 || !StepCounter(digits.base, digits.alphabet)) {
        counterBody_ = IntToBaseStr(position_, nameLength_, digits.base, digits.alphabet, digits.pad);
        if (static_cast<long long>(counterBody_.size()) > nameLength_)
            return false;
        SetCounterDigits(digits.base, digits.alphabet, digits.pad);
    }
    counterPosition_ = position_;
    label.assign(prefix_);
    for (int i = 0; i < std::max(1, repeatCount_); ++i)
        label += counterBody_;
    label += suffix_;
    LowerUnlessNational(label);
    ++position_;
    return true;
}

void TCandidateSource::SetCounterDigits(int base, std::string_view alphabet, std::string_view pad)
{
    // Only a body of whole digits (a base of two or more, a position from
    // 0 on, padded with the first digit) can be stepped on.
    counterValid_ = base >= 2 && position_ >= 0 && counterBody_.size() == static_cast<size_t>(nameLength_)
        && pad.size() == 1 && pad[0] == alphabet[0];
    if (!counterValid_)
        return;
    counterDigits_.assign(counterBody_.size(), 0);
    int64_t rest = position_;
    for (size_t i = counterDigits_.size(); i-- > 0;) {
        counterDigits_[i] = static_cast<int>(rest % base);
        rest /= base;
    }
}

bool TCandidateSource::StepCounter(int base, std::string_view alphabet)
{
    for (size_t i = counterDigits_.size(); i-- > 0;) {
        if (++counterDigits_[i] < base) {
            counterBody_[i] = alphabet[static_cast<size_t>(counterDigits_[i])];
            return true;
        }
        counterDigits_[i] = 0;
        counterBody_[i] = alphabet[0];
    }
    // Past the last body of this length: the digits are written anew.
    return false;
}

bool TCandidateSource::NextFromList(std::string &label)
{
    if (position_ < 0 || position_ >= end_)
        return false;
    std::string entry;
    if (stream_) {
        if (!stream_->Read(position_, entry))
            return false;
    } else if (static_cast<size_t>(position_) < list_.size()) {
        entry = list_[static_cast<size_t>(position_)];
    } else {
        return false;
    }
    label = prefix_ + RepeatBody(entry) + suffix_;
    LowerUnlessNational(label);
    ++position_;
    return true;
}

void TCandidateSource::LowerUnlessNational(std::string &label)
{
    // GBK's second bytes include ASCII letters; IDNA maps the case of a
    // national label itself.
    if (IsAscii(label))
        AsciiLowerInPlace(label);
}

std::string TCandidateSource::RepeatBody(const std::string &body) const
{
    if (repeatCount_ <= 0)
        return body;
    std::string repeated;
    repeated.reserve(body.size() * static_cast<size_t>(repeatCount_));
    for (int i = 0; i < repeatCount_; ++i)
        repeated += body;
    return repeated;
}

int64_t TCandidateSource::Skipped() const
{
    std::lock_guard guard(lock_);
    return skipped_;
}

std::optional<int64_t> TCandidateSource::Total() const
{
    std::lock_guard guard(lock_);
    if (mode_ == RunMode::Random)
        return std::nullopt;
    const int64_t space = SpaceSize();
    return space * (shardIndex_ + 1) / shardCount_ - space * shardIndex_ / shardCount_;
}

std::optional<int64_t> TCandidateSource::Remaining() const
{
    std::lock_guard guard(lock_);
    if (mode_ == RunMode::Random)
        return std::nullopt;
    return std::max<int64_t>(0, end_ - position_);
}

int64_t TCandidateSource::Position() const
{
    std::lock_guard guard(lock_);
    return position_;
}

void TCandidateSource::SetPosition(int64_t position)
{
    std::lock_guard guard(lock_);
    position_ = position;
}

std::vector<std::string> TCandidateSource::DrawnLabels(size_t from) const
{
    std::lock_guard guard(lock_);
    std::vector<std::string> labels;
    for (size_t i = from; i < drawn_.Count(); ++i)
        labels.push_back(drawn_.At(i));
    return labels;
}

size_t TCandidateSource::DrawnCount() const
{
    std::lock_guard guard(lock_);
    return drawn_.Count();
}

void TCandidateSource::ForgetDrawnLabels()
{
    std::lock_guard guard(lock_);
    drawn_.Clear();
}

void TCandidateSource::RememberDrawnLabel(std::string label)
{
    std::lock_guard guard(lock_);
    drawn_.Append(std::move(label));
}
