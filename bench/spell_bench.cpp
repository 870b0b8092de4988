// Pinyin conversion speed over a large GBK text. Goal: at least 50 MB/s.
// Beside it, in the same run, a plain per-character table lookup over the
// same text (no words, no output), as the floor on this machine. All are
// timed in CPU time of this thread, so other work on a shared machine does
// not count against them (though it still cools the caches).
#include "pinyin/HzSpell.h"
#include "pinyin/HzSpellTables.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <random>
#include <string>
#include <vector>

namespace {

enum class WordChoice {
    Zipf,   // by Zipf's law over the table in a shuffled order, as in running text
    Uniform // every word of the table alike: the caches help least
};

// 64 MB of GB2312 characters with some ASCII; three pieces in eight are
// words of the phrase table.
std::string MakeText(WordChoice choice)
{
    std::vector<const uint16_t *> words;
    const uint16_t *entry = PhraseData;
    for (uint32_t i = 0; i < PhraseCount; ++i, entry += 1 + 2 * entry[0])
        words.push_back(entry);
    std::mt19937 random(5);
    std::shuffle(words.begin(), words.end(), random);
    std::vector<double> weights(words.size(), 1.0);
    if (choice == WordChoice::Zipf) {
        for (size_t rank = 0; rank < weights.size(); ++rank)
            weights[rank] = 1.0 / static_cast<double>(rank + 1);
    }
    std::discrete_distribution<size_t> pickWord(weights.begin(), weights.end());

    std::string text;
    text.reserve((64u << 20) + 64);
    while (text.size() < (64u << 20)) {
        const unsigned pick = random() % 8;
        if (pick == 0) {
            text.push_back(static_cast<char>('a' + random() % 26));
        } else if (pick <= 3) {
            const uint16_t *word = words[pickWord(random)];
            for (uint16_t k = 1; k <= word[0]; ++k) {
                text.push_back(static_cast<char>(word[k] >> 8));
                text.push_back(static_cast<char>(word[k] & 0xFF));
            }
        } else {
            text.push_back(static_cast<char>(0xB0 + random() % 0x28));
            text.push_back(static_cast<char>(0xA1 + random() % 0x5E));
        }
    }
    return text;
}

// MB of `text` per CPU second that `run` takes.
template <typename Run> double Rate(const std::string &text, Run run)
{
    const auto cpuSeconds = [] {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
    };
    const double start = cpuSeconds();
    run();
    return static_cast<double>(text.size()) / (cpuSeconds() - start) / 1e6;
}

size_t PerCharacterLetters(const std::string &text)
{
    size_t letters = 0;
    for (size_t i = 0; i < text.size();) {
        const size_t length = (static_cast<unsigned char>(text[i]) >= 0x81 && i + 1 < text.size()) ? 2 : 1;
        letters += THzSpell::CharSpell(std::string_view(text).substr(i, length)).size();
        i += length;
    }
    return letters;
}

} // namespace

int main()
{
    THzSpell::SpellOf("\xB3\xA4\xB3\xC7"); // builds the word index, once per program
    double goalRate = 0;
    for (const WordChoice choice : {WordChoice::Zipf, WordChoice::Uniform}) {
        const std::string text = MakeText(choice);
        size_t letters = 0;
        size_t blockBytes = 0;
        size_t wholeBytes = 0;
        const double reference = Rate(text, [&] { letters = PerCharacterLetters(text); });
        // Line after line, as the windows and the command line convert: the
        // output's memory is reused.
        const double blockRate = Rate(text, [&] {
            for (size_t at = 0; at < text.size(); at += 4096)
                blockBytes += THzSpell::SpellOf(std::string_view(text).substr(at, 4096)).size();
        });
        const double wholeRate = Rate(text, [&] { wholeBytes = THzSpell::SpellOf(text).size(); });
        std::printf("%s words, %zu MB of text:\n"
                    "  SpellOf in 4 KB blocks       %4.0f MB/s (%zu bytes out)\n"
                    "  SpellOf in one call          %4.0f MB/s (%zu bytes out, its pages faulted in by the kernel)\n"
                    "  per-character lookup alone   %4.0f MB/s (%zu letters; reference: no words, no output)\n",
            choice == WordChoice::Zipf ? "Zipf-distributed" : "Uniformly drawn", text.size() >> 20, blockRate,
            blockBytes, wholeRate, wholeBytes, reference, letters);
        if (choice == WordChoice::Zipf)
            goalRate = blockRate;
    }
    std::printf("goal at least 50 MB/s over running text in blocks: %.0f MB/s, %s\n", goalRate,
        goalRate >= 50 ? "met" : "MISSED");
    return goalRate >= 50 ? 0 : 1;
}
