#include "resources/DefaultWhoisTable.h"

#include <string_view>

namespace {

struct WhoisRow {
    std::string_view section;
    std::string_view server;
    std::string_view token;
};

// The registries' current servers and the phrase each puts into the answer
// for a name that is not registered. info, mobi and pro no longer offer a
// port-43 service: their empty server makes their names come out as a table
// error rather than as a false verdict. "in" is no extension of the selector.
constexpr WhoisRow kRows[] = {
    {"com", "whois.verisign-grs.com", "No match for"},
    {"net", "whois.verisign-grs.com", "No match for"},
    {"org", "whois.publicinterestregistry.org", "Domain not found."},
    {"edu", "whois.educause.edu", "NO MATCH"},
    {"info", "", "Domain not found."},
    {"biz", "whois.nic.biz", "No Data Found"},
    {"name", "whois.nic.name", "No match for"},
    {"tw", "whois.twnic.net.tw", "No Found"},
    {"eu", "whois.eu", "Status: AVAILABLE"},
    {"it", "whois.nic.it", "AVAILABLE"},
    {"cn", "whois.cnnic.cn", "matching record"},
    {"mobi", "", "NOT FOUND"},
    {"cc", "ccwhois.verisign-grs.com", "No match for"},
    {"asia", "whois.nic.asia", "NOT FOUND"},
    {"pro", "", "Domain not found."},
    {"hk", "whois.hkirc.hk", "has not been registered"},
    {"me", "whois.nic.me", "NOT FOUND"},
    {"uk", "whois.nic.uk", "No match for"},
    {"au", "whois.auda.org.au", "NOT FOUND"},
    {"in", "whois.nixiregistry.in", "No Data Found"},
    {"aero", "whois.aero", "NOT FOUND"},
    {"ws", "whois.website.ws", "does not exist"},
    {"nu", "whois.iis.nu", "not found."},
    {"ca", "whois.cira.ca", "Not found:"},
    {"nz", "whois.irs.net.nz", "220 Available"},
    {"us", "whois.nic.us", "No Data Found"},
    {"fr", "whois.nic.fr", "No entries found"},
    {"tv", "whois.nic.tv", "No Data Found"},
    {"ch", "whois.nic.ch", "is not registered"},
    {"be", "whois.dns.be", "Status:\tAVAILABLE"},
    {"se", "whois.iis.se", "not found."},
    {"ie", "whois.weare.ie", "Not Registered"},
    {"ae", "whois.aeda.net.ae", "No Data Found"},
    {"ru", "whois.tcinet.ru", "No entries found"},
};

std::string BuildText()
{
    std::string text;
    for (const WhoisRow &row : kRows) {
        text += "[";
        text += row.section;
        text += "]\r\ncount=1\r\nwhois_0=";
        text += row.server;
        text += "\r\ntoken_0=";
        text += row.token;
        text += "\r\n\r\n";
    }
    return text;
}

} // namespace

const std::string &deWhois()
{
    static const std::string text = BuildText();
    return text;
}
