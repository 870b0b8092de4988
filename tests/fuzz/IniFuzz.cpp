// libFuzzer target: any bytes through the INI reader and writer.
#include "settings/IniFile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    TIniFile ini = TIniFile::Parse(bytes);
    ini.ReadInteger("com", "count", 0);
    ini.ReadString("Net", "SocketPw", "");
    ini.WriteString("Net", "SocketPw", "x");
    TIniFile::Parse(ini.Serialize());
    return 0;
}
