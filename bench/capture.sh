#!/usr/bin/env bash
# Measures ostrel-capture and writes bench/capture_figures.md (which
# bench/report.sh places in docs/benchmarks.md; this script also puts it
# there at once):
#   - 5-s clips at 1:00 and 3:20 at 1280x960: seeking instead of drawing
#     every earlier frame whole (and, with --before, the old program);
#   - the whole show at 640x480 with one process and with one per core
#     (and at 1920x1080 with --big);
#   - where a frame's time goes: drawing, readback, pictures, the encoder;
#   - the video's size and quality (SSIM, PSNR against a lossless capture
#     of 20 s) for x264's quality and preset choices.
# Figures, not verdicts: nothing here passes or fails. The machine's load is
# printed with them: other work on it slows every wall time.
#
#   bash bench/capture.sh [--show DIR] [--before OLD_CAPTURE] [--big] [--skip-show]
set -euo pipefail
cd "$(dirname "$0")/.."
project=$PWD
build=$project/build-bench
work=$build/capture-bench
show_dir=""
before=""
big=0
whole_show=1
while [ $# -gt 0 ]; do
  case "$1" in
    --show) show_dir=$(readlink -f "$2"); shift 2 ;;
    --before) before=$(readlink -f "$2"); shift 2 ;;
    --big) big=1; shift ;;
    --skip-show) whole_show=0; shift ;;
    *) echo "usage: bash bench/capture.sh [--show DIR] [--before OLD_CAPTURE] [--big] [--skip-show]" >&2; exit 2 ;;
  esac
done
started=$SECONDS
step() { echo "[$((SECONDS - started)) s] $*" >&2; }

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOSTREL_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target ostrel-capture show_assets >/dev/null
show_dir=${show_dir:-$build/show}
capture=$build/ostrel-capture
rm -rf "$work"
mkdir -p "$work"
out=$work/figures.md
cores=$(nproc)
cpu=$(lscpu | sed -n 's/^Model name: *//p' | head -n1)

# Runs a capture in $work, printing "wall_s cpu_s" (CPU of it and its
# children: segments and ffmpeg); its standard error is kept in $work/$1.err.
timed() {
  local name=$1
  shift
  local t0=$EPOCHREALTIME
  /usr/bin/time -f "%U %S" -o "$work/$name.cpu" "$@" -C "$show_dir" > /dev/null 2> "$work/$name.err"
  local wall
  wall=$(awk -v a="$t0" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.1f", b - a }')
  echo "$wall $(awk '{ printf "%.1f", $1 + $2 }' "$work/$name.cpu")"
}
load() { cut -d' ' -f1-3 /proc/loadavg; }
size_mb() { awk -v b="$(stat -c %s "$1")" 'BEGIN { printf "%.1f", b / 1e6 }'; }

{
  echo "## Capture: seeking, segments and the video's encoding"
  echo
  echo "Written by \`bash bench/capture.sh\` on $(date -u '+%Y-%m-%d %H:%M') UTC, $cpu, $cores cores, from"
  echo "${show_dir#"$project"/}. Wall times move with whatever else the machine runs: the"
  echo "load average (1, 5, 15 min) is given beside each group."
  echo
} > "$out"

# ---- clips: seeking ----
step "5-s clips at 1:00 and 3:20, 1280x960"
{
  echo "### A 5-second clip, 1280×960, 60 fps"
  echo
  echo "Every frame before the clip runs its idle call and display routine into a one-pixel"
  echo "viewport (the scenes keep state from frame to frame, never pixels). Load before: $(load)."
  echo
  echo "| clip | program | wall s | CPU s |"
  echo "|---|---|---:|---:|"
} >> "$out"
for from in 1:00 3:20; do
  to=$( [ "$from" = 1:00 ] && echo 1:05 || echo 3:25 )
  for jobs in 1 "$cores"; do
    read -r wall cpu < <(timed "clip-$from-$jobs" "$capture" --quiet --from "$from" --to "$to" --size 1280x960 \
      --jobs "$jobs" --video "$work/clip.mp4")
    echo "| $from–$to | seeking, --jobs $jobs | $wall | $cpu |" >> "$out"
  done
  if [ -n "$before" ] && { [ "$from" = 1:00 ] || [ "$big" = 1 ]; }; then
    step "the old program, $from (draws every earlier frame whole)"
    read -r wall cpu < <(timed "clip-$from-before" "$before" --quiet --from "$from" --to "$to" --size 1280x960 \
      --video "$work/clip-before.mp4")
    echo "| $from–$to | before: every earlier frame whole | $wall | $cpu |" >> "$out"
  fi
done
echo >> "$out"

# ---- the whole show, one process and one per core ----
if [ "$whole_show" = 1 ]; then
  sizes=(640x480)
  [ "$big" = 1 ] && sizes+=(1920x1080)
  {
    echo "### The whole show (225 s) as a video"
    echo
    echo "With \`--jobs N\` the show is cut where the processes should end together (each"
    echo "scene's mean frame cost, whole and into one pixel, and the encoder's); each segment"
    echo "seeks to its start, encodes its own H.264 part, and the parts are joined without"
    echo "encoding again. \"1, on one core\" is one process held to one core by \`taskset\`."
    echo
    echo "| size | jobs | wall s | CPU s | × real time | MB | load before |"
    echo "|---|---:|---:|---:|---:|---:|---|"
  } >> "$out"
  # One process held to one core first: the speed-up each added core brings
  # is measured against it.
  step "whole show 640x480 --jobs 1 on one core"
  l=$(load)
  read -r wall cpu < <(timed "show-one-core" taskset -c 0 "$capture" --size 640x480 --jobs 1 --video "$work/show.mp4")
  one_core_wall=$wall
  echo "| 640x480 | 1, on one core | $wall | $cpu | $(awk -v w="$wall" 'BEGIN { printf "%.2f", 225 / w }') | $(size_mb "$work/show.mp4") | $l |" >> "$out"
  for size in "${sizes[@]}"; do
    for jobs in 1 "$cores"; do
      step "whole show $size --jobs $jobs"
      l=$(load)
      read -r wall cpu < <(timed "show-$size-$jobs" "$capture" --size "$size" --jobs "$jobs" --video "$work/show.mp4")
      rt=$(awk -v w="$wall" 'BEGIN { printf "%.2f", 225 / w }')
      echo "| $size | $jobs | $wall | $cpu | $rt | $(size_mb "$work/show.mp4") | $l |" >> "$out"
      if [ "$size" = 640x480 ] && [ "$jobs" = "$cores" ]; then
        many_cores_wall=$wall
      fi
    done
  done
  {
    echo
    echo "Speed-up at 640×480 from one core to $cores: $(awk -v a="$one_core_wall" -v b="$many_cores_wall" -v n="$cores" \
      'BEGIN { printf "%.2f× (%.0f %% of linear)", a / b, 100 * a / b / n }')."
    echo
    echo "How long each process took (the cut shares the work by each scene's cost):"
    echo
    echo '```'
    for f in "$work"/show-*-"$cores".err; do
      [ "$cores" -gt 1 ] || break
      echo "$(basename "$f" .err): $(grep -o 'by [0-9]* processes, which took .*' "$f" || echo 'one process')"
    done
    echo '```'
  } >> "$out"
  {
    echo
    echo "Where one process's time went (640×480, its own summary):"
    echo
    echo '```'
    grep '^ostrel-capture: drawing' "$work/show-640x480-1.err" | sed 's/^ostrel-capture: //'
    echo '```'
    echo
  } >> "$out"
fi

# ---- quality and presets ----
step "20 s lossless reference and x264 choices"
"$capture" -C "$show_dir" --quiet --from 1:40 --to 2:00 --size 640x480 --lossless --silent --jobs "$cores" \
  --video "$work/reference.mkv"
{
  echo "### The video's quality and size"
  echo
  echo "A lossless capture (FFV1) of 1:40–2:00 at 640×480 (the cube lattice into the"
  echo "sliding puzzle), encoded by x264 as the capture encodes it; SSIM and PSNR (Y, U, V"
  echo "together) against the lossless frames; CPU seconds of ffmpeg taking the raw BGRA frames as the"
  echo "capture gives them (conversion to 4:2:0 and encoding). Load before: $(load)."
  echo
  echo "| preset | quality (CRF) | MB | SSIM | PSNR dB | encoder CPU s |"
  echo "|---|---:|---:|---:|---:|---:|"
} >> "$out"
# The encoder is fed as the capture feeds it: raw BGRA frames. Decoding the
# FFV1 reference once, beforehand, keeps its cost out of the encoder's.
ffmpeg -v error -y -i "$work/reference.mkv" -f rawvideo -pix_fmt bgra "$work/reference.bgra"
raw_input=(-f rawvideo -pix_fmt bgra -video_size 640x480 -framerate 60 -i "$work/reference.bgra")
for choice in "veryfast 18" "veryfast 23" "superfast 18" "superfast 21" "medium 18"; do
  read -r preset crf <<< "$choice"
  /usr/bin/time -f "%U %S" -o "$work/encode.cpu" ffmpeg -v error -y "${raw_input[@]}" -c:v libx264 \
    -preset "$preset" -crf "$crf" -pix_fmt yuv420p "$work/encoded.mp4"
  # Frames paired by their number (the two files count time in different
  # units, and pairing by time would compare neighbours), both in 4:2:0.
  align='[0:v]format=yuv420p,setpts=N/(60*TB)[a];[1:v]format=yuv420p,setpts=N/(60*TB)[b];[a][b]'
  ssim=$(ffmpeg -i "$work/encoded.mp4" "${raw_input[@]}" -lavfi "${align}ssim" -f null - 2>&1 |
    grep -o 'All:[0-9.]*' | tail -n1 | cut -d: -f2)
  psnr=$(ffmpeg -i "$work/encoded.mp4" "${raw_input[@]}" -lavfi "${align}psnr" -f null - 2>&1 |
    grep -o 'average:[0-9.inf]*' | tail -n1 | cut -d: -f2)
  echo "| $preset | $crf | $(size_mb "$work/encoded.mp4") | $ssim | $psnr | $(awk '{ printf "%.1f", $1 + $2 }' "$work/encode.cpu") |" >> "$out"
done
rm -f "$work/reference.bgra"
echo "| lossless (FFV1) | – | $(size_mb "$work/reference.mkv") | 1 | ∞ | |" >> "$out"
echo >> "$out"

cp "$out" bench/capture_figures.md
# Into docs/benchmarks.md now, in place of the last run's section.
awk -v figures=bench/capture_figures.md '
  /^## Capture: seeking, segments/ { skipping = 1; while ((getline line < figures) > 0) print line; next }
  skipping && /^## / { skipping = 0 }
  !skipping' docs/benchmarks.md > "$work/benchmarks.md"
grep -q '^## Capture: seeking, segments' "$work/benchmarks.md" || cat bench/capture_figures.md >> "$work/benchmarks.md"
mv "$work/benchmarks.md" docs/benchmarks.md
step "done: bench/capture_figures.md, and its section in docs/benchmarks.md"
