// libFuzzer target: any bytes through the pinyin converter.
#include "pinyin/HzSpell.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    THzSpell::TextSpell(bytes);
    THzSpell::TextHead(bytes);
    return 0;
}
