/*
 * Asks Qt, libcurl and libidn2 for their versions at run time, with "?" where libcurl or libidn2
 * gives none.
 */
#include "CliVersion.h"

#include "Version.h"

#include <QtGlobal>

#include <curl/curl.h>
#include <idn2.h>

std::string CliVersionText()
{
    const curl_version_info_data *curl = curl_version_info(CURLVERSION_NOW);
    const char *idn2 = idn2_check_version(nullptr);
    return std::string("domscout-cli " DOMSCOUT_VERSION_TEXT "\n") + "Qt " + qVersion() + ", libcurl "
        + (curl && curl->version ? curl->version : "?") + ", libidn2 " + (idn2 ? idn2 : "?") + "\n";
}
