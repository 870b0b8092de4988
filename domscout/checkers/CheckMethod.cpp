/*
 * Maps a method's name to its enum value after trimming blanks and lowering ASCII letters, so "
 * RDAP " gives Rdap.
 */
#include "checkers/CheckMethod.h"

#include "util/TextTools.h"

#include <string>

std::optional<CheckMethod> CheckMethodNamed(std::string_view text)
{
    const std::string lowered = AsciiLower(TrimBlanks(text));
    if (lowered == "auto")
        return CheckMethod::Auto;
    if (lowered == "rdap")
        return CheckMethod::Rdap;
    if (lowered == "whois")
        return CheckMethod::Whois;
    return std::nullopt;
}
