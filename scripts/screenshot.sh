#!/usr/bin/env bash
# Draws the README's screenshots of the main window during a search, under a
# virtual X server (Xvfb) so that fonts and styles are the real ones:
#   docs/main-window.png (Chinese) and docs/main-window-en.png (English).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/ensure-packages.sh $(cat scripts/packages.txt)
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release -j"$(nproc)" --target screenshot
mkdir -p docs
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
for lang in zh en; do
  out=docs/main-window.png
  [ "$lang" = en ] && out=docs/main-window-en.png
  HOME="$home" XDG_RUNTIME_DIR="$home" QT_QPA_PLATFORM=xcb \
    xvfb-run -a -s "-screen 0 1280x800x24" build/release/tools/screenshot "$out" "$lang"
  echo "wrote $out"
done
