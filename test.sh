#!/usr/bin/env bash
# Sets up what is missing, builds and runs the whole test suite.
#   ./test.sh                  release build
#   SANITIZE=thread ./test.sh  the same suite under ThreadSanitizer
#   SANITIZE=address ./test.sh the same suite under AddressSanitizer + UBSan
set -euo pipefail
cd "$(dirname "$0")"
scripts/ensure-packages.sh $(cat scripts/packages.txt)
# Kubernetes' API schemas for the manifest test, from npm (the tests themselves
# run without network); without them that test is skipped.
schemas=tests/deploy/k8s-schema
[ "$schemas/node_modules/.package-lock.json" -nt "$schemas/package-lock.json" ] \
  || npm ci --prefix "$schemas" --no-audit --no-fund --loglevel=error \
  || echo "warning: the Kubernetes schemas could not be installed; Deploy.ManifestSchema is skipped" >&2

sanitize="${SANITIZE:-}"
case "$sanitize" in
  "") dir=build/release; type=Release ;;
  thread) dir=build/tsan; type=RelWithDebInfo
     # die_after_fork=0: tests start the command-line program through QProcess from a
     # process that already runs threads, which ThreadSanitizer cannot follow otherwise.
     # ignore_noninstrumented_modules=1: Qt is not built with TSan (see tests/tsan.supp).
     export TSAN_OPTIONS="suppressions=$PWD/tests/tsan.supp halt_on_error=1 second_deadlock_stack=1 die_after_fork=0 ignore_noninstrumented_modules=1 ${TSAN_OPTIONS:-}" ;;
  address) dir=build/asan; type=RelWithDebInfo
     export ASAN_OPTIONS="detect_leaks=1 ${ASAN_OPTIONS:-}"
     export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp ${LSAN_OPTIONS:-}"
     export UBSAN_OPTIONS="print_stacktrace=1 halt_on_error=1 ${UBSAN_OPTIONS:-}" ;;
  *) echo "SANITIZE must be empty, thread or address" >&2; exit 2 ;;
esac

export QT_QPA_PLATFORM=offscreen
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE="$type" -DDOMSCOUT_SANITIZE="$sanitize" >/dev/null
cmake --build "$dir" -j"$(nproc)"

# The tests run with no network but loopback, so that a test that reaches a
# real host fails here instead of depending on the network unseen.
tests=(ctest --test-dir "$dir" --output-on-failure -j"$(nproc)")
if unshare -n true 2>/dev/null; then
  unshare -n sh -c 'ip link set lo up && exec "$@"' sh "${tests[@]}"
else
  echo "warning: no network namespace here (unshare -n); the tests run with the network" >&2
  "${tests[@]}"
fi
