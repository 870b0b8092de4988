#!/bin/sh
# Brings the translation sources up to date with the texts in the code
# (new texts arrive untranslated; texts gone from the code are marked
# obsolete). The build compiles them with lrelease.
set -eu
cd "$(dirname "$0")/.."
LUPDATE=${LUPDATE:-/usr/lib/qt6/bin/lupdate}
"$LUPDATE" -locations none -source-language zh_CN -target-language en \
    domscout -ts domscout/resources/translations/domscout_en.ts
"$LUPDATE" -locations none -source-language zh_CN -target-language en \
    whoisdesk -ts whoisdesk/whoisdesk_en.ts
"$LUPDATE" -locations none -source-language en -target-language zh_CN \
    cli -ts cli/translations/domscout-cli_zh_CN.ts
