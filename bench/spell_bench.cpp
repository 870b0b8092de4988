// Pinyin conversion speed over a large GBK text. Goal: well over 50 MB/s.
#include "pinyin/HzSpell.h"

#include <chrono>
#include <cstdio>
#include <random>
#include <string>

int main()
{
    // 64 MB of GB2312 characters with some ASCII mixed in.
    std::mt19937 random(5);
    std::string text;
    text.reserve(64u << 20);
    while (text.size() < (64u << 20)) {
        if (random() % 8 == 0) {
            text.push_back(static_cast<char>('a' + random() % 26));
        } else {
            text.push_back(static_cast<char>(0xB0 + random() % 0x28));
            text.push_back(static_cast<char>(0xA1 + random() % 0x5E));
        }
    }
    const auto start = std::chrono::steady_clock::now();
    const std::string spelled = THzSpell::SpellOf(text);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double rate = text.size() / seconds / 1e6;
    std::printf("SpellOf over %zu MB: %.3f s, %.0f MB/s (%zu bytes out) goal well over 50 MB/s: %s\n",
        text.size() >> 20, seconds, rate, spelled.size(), rate > 50 ? "met" : "MISSED");
    return 0;
}
