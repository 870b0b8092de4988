#!/usr/bin/env bash
# Sets up what is missing, builds a release build and starts domscout.
set -euo pipefail
cd "$(dirname "$0")"
scripts/ensure-packages.sh $(cat scripts/packages.txt)
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release -j"$(nproc)" --target domscout domscout-cli whoisdesk docs
exec build/release/domscout/domscout
