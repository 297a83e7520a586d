#!/usr/bin/env bash
# Sets up, builds and plays the show full screen from the folder that holds
# its images and music. Escape or the right-button menu's "Exit" end it.
# With no display it renders the show to ostrel-show.mp4 instead.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DOSTREL_TESTS=OFF -DOSTREL_BENCH=OFF >/dev/null
cmake --build build -j "$(nproc)"

project=$PWD
mkdir -p build/show
cd build/show
if [ -z "${DISPLAY:-}" ] || ! xdpyinfo >/dev/null 2>&1; then
  # No window possible: draw the whole show offline instead, at a size and
  # frame rate that take a few minutes on two cores without a GPU.
  video="$project/ostrel-show.mp4"
  echo "ostrel: no display here (DISPLAY is '${DISPLAY:-}'), so the show cannot open its window."
  echo "Rendering it to a video with its music instead: $video (640x480, 60 fps; a few minutes)."
  ../ostrel-capture --video "$video" --size 640x480 --fps 60
  echo "The show is in $video: play it with any video player (mpv, VLC, a web browser)."
  echo "To watch it live, full screen, run 'bash tools/show.sh' on a machine with a display."
  exit 0
fi
exec ../ostrel "$@"
