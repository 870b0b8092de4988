#pragma once

#include <string>

// The built-in whois server table, written out as whois.ini when that file is
// missing: ASCII with CR LF line ends, one section per extension.
const std::string &deWhois();
