#pragma once

#include <optional>
#include <string_view>

// How names of an extension are asked: RDAP first where the registry has an
// RDAP service and port-43 whois after it, or one of the two only.
enum class CheckMethod { Auto, Rdap, Whois };

// "auto", "rdap" or "whois" (any case); nothing for another text.
std::optional<CheckMethod> CheckMethodNamed(std::string_view text);
