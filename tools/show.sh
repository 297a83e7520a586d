#!/usr/bin/env bash
# Sets up, builds and plays the show full screen from the folder that holds
# its images and music. Escape or the right-button menu's "Exit" end it.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DOSTREL_TESTS=OFF >/dev/null
cmake --build build -j "$(nproc)"

mkdir -p build/show
cd build/show
if [ -z "${DISPLAY:-}" ] || ! xdpyinfo >/dev/null 2>&1; then
  echo "ostrel: no display here (DISPLAY is '${DISPLAY:-}'), so the show cannot open its window."
  exit 1
fi
exec ../ostrel "$@"
