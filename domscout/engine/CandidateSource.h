#pragma once

#include "engine/DictionaryStream.h"
#include "engine/DrawnNames.h"
#include "engine/RunConfig.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The base labels of a run, handed out one at a time from any thread under
// the source's own lock. Labels no registry could hold (IsQueryableLabel)
// are counted and passed over, never handed out.
class TCandidateSource {
public:
    // Sets the source up for a run over `config`; in the dictionary mode
    // `stream` reads the file's entries (or, without one, `dictionary`
    // holds them).
    void Reset(const RunConfig &config, std::vector<std::string> dictionary = {},
        std::unique_ptr<TDictionaryStream> stream = nullptr);

    // The next base label of the run into `label`. False when the run has no
    // more names (`label` then means nothing).
    bool Next(std::string &label);

    // Labels passed over so far.
    int64_t Skipped() const;
    // How many labels the rules give at most, where that is known (lists,
    // the sequential space; this shard's part); random runs have no known end.
    std::optional<int64_t> Total() const;
    // Labels this shard has still to give, where that is known.
    std::optional<int64_t> Remaining() const;
    // The counter of the sequential and list modes: the next position.
    int64_t Position() const;
    void SetPosition(int64_t position);
    // The labels a random run has drawn, in order; from `from` on.
    std::vector<std::string> DrawnLabels(size_t from = 0) const;
    size_t DrawnCount() const;
    void ForgetDrawnLabels();
    void RememberDrawnLabel(std::string label);

private:
    bool NextRandom(std::string &label);
    bool NextSequential(std::string &label);
    bool NextFromList(std::string &label);
    // The sequential counter's digits for position_, from counterBody_.
    void SetCounterDigits(int base, std::string_view alphabet, std::string_view pad);
    // Steps the counter on by one; false past its last body.
    bool StepCounter(int base, std::string_view alphabet);
    std::string RepeatBody(const std::string &body) const;
    static void LowerUnlessNational(std::string &label);
    int64_t SpaceSize() const; // the whole sequential or list space, all shards
    bool InThisShard(const std::string &label) const;

    mutable std::mutex lock_;
    RunMode mode_ = RunMode::SingleName;
    CharKind charKind_ = CharKind::Letters;
    std::string customChars_;
    int32_t nameLength_ = 0;
    int32_t repeatCount_ = 0;
    std::string prefix_;
    std::string suffix_;
    std::vector<std::string> list_;             // dictionary lines, word list or the single name
    std::unique_ptr<TDictionaryStream> stream_; // a dictionary read as the run goes
    int64_t position_ = 0;
    int64_t end_ = 0; // where this shard's part of the sequential or list space ends
    int32_t shardIndex_ = 0;
    int32_t shardCount_ = 1;
    int64_t skipped_ = 0;
    // The body of the last sequential position given and its digits.
    bool counterValid_ = false;
    int64_t counterPosition_ = 0;
    std::string counterBody_;
    std::vector<int> counterDigits_;
    TDrawnNames drawn_;
};
