#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The IANA bootstrap file for DNS (RFC 9224): which RDAP services answer
// for which top-level domains.
class TRdapBootstrap {
public:
    // Nothing when the text is not a bootstrap file (not JSON, no
    // publication, no services).
    static std::optional<TRdapBootstrap> Parse(std::string_view json);
    // The copy built into the program.
    static const TRdapBootstrap &BuiltIn();
    static std::string BuiltInText();

    // "2026-07-23T02:00:03Z": ISO 8601 texts of one form compare as dates.
    const std::string &Publication() const { return publication_; }
    // The service's base address for the extension ("https://…/"; the
    // bootstrap's plain http addresses are left out); empty when none.
    std::string BaseOf(std::string_view ext) const;

private:
    std::string publication_;
    std::map<std::string, std::vector<std::string>, std::less<>> bases_;
};
