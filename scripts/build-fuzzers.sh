#!/usr/bin/env bash
# Builds the fuzz targets as libFuzzer programs with clang, AddressSanitizer
# and UBSan, so that the build CI checks is the one long fuzzing runs use.
# Running them stays with the test suite (tests/fuzz/FuzzDriver.cpp); a long
# run is `build/fuzz/tests/fuzz_NAME -max_total_time=3600 DIR...`.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/ensure-packages.sh $(cat scripts/packages.txt)
cmake -S . -B build/fuzz -DDOMSCOUT_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
targets=$(sed -n 's/^add_fuzz_target(\([a-z_]*\) .*/fuzz_\1/p' tests/CMakeLists.txt)
cmake --build build/fuzz -j"$(nproc)" --target $targets
echo "fuzz targets built with clang: $targets"
