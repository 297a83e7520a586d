#!/usr/bin/env bash
# Measures the show on this machine's software GL and writes
# docs/benchmarks.md with its chart docs/benchmarks.png:
#   - per scene, frame times at 1280x960 and 1920x1080 (offscreen host);
#   - per scene, our own code's share of the instructions (callgrind);
#   - start-up to the first frame of the real program, and its image loading;
#   - peak resident memory over a whole show of the real program;
#   - the headless capture's wall time per second of show.
# Takes a few minutes. Figures, not verdicts: nothing here passes or fails.
#
#   bash bench/run.sh [--show DIR] [--quick]
#
# --show: the folder with the nineteen images and 0409.ogg (default: the
# bench build's show/ folder, where the build makes the show's own art).
# --quick: fewer frames everywhere, to try the pipeline out.
set -euo pipefail
cd "$(dirname "$0")/.."
project=$PWD
build=$project/build-bench
results=$build/bench-results
show_dir=""
quick=0
while [ $# -gt 0 ]; do
  case "$1" in
    --show) show_dir=$(readlink -f "$2"); shift 2 ;;
    --quick) quick=1; shift ;;
    *) echo "usage: bash bench/run.sh [--show DIR] [--quick]" >&2; exit 2 ;;
  esac
done
started=$SECONDS
step() { echo "[$((SECONDS - started)) s] $*"; }

# ---- set-up: packages, build ----
step "set-up"
OSTREL_BENCH_TOOLS=1 bash tools/install-deps.sh
# Optimised with debug lines, so callgrind can tell our sources apart.
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOSTREL_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" >/dev/null
rm -rf "$results"
mkdir -p "$results"

source tests/support/odd_show.sh   # read_show_files: the show's files as the build lists them
read_show_files "$build/show-files.tsv"
show_dir=${show_dir:-$build/show}
for file in "${IMAGE_FILES[@]}"; do
  [ -f "$show_dir/$file" ] || { echo "bench: $show_dir/$file is missing" >&2; exit 1; }
done
images_note="the show's own images from ${show_dir#"$project"/}"
music_note="no $MUSIC_FILE, so no music"
[ -f "$show_dir/$MUSIC_FILE" ] && music_note="$MUSIC_FILE playing (SDL's dummy audio driver)"
load_before=$(cut -d' ' -f1-3 /proc/loadavg)

if [ "$quick" = 1 ]; then
  frame_args=(--bursts 1 --frames 5 --lead-fps 2)
  capture_seconds=5
  startup_runs=2
else
  frame_args=(--bursts 3 --frames 20 --lead-fps 2)
  capture_seconds=30
  startup_runs=5
fi

# ---- frame times ----
bench=$build/bench/ostrel-bench
for size in 1280x960 1920x1080; do
  step "frame times at $size"
  "$bench" --size "$size" --show-dir "$show_dir" "${frame_args[@]}" > "$results/frames-$size.tsv"
done

# ---- instruction shares ----
# At 640x480: the fewer pixels, the larger our code's share, so this is
# the worst case of the sizes measured. The rasteriser runs in the calling
# thread (LP_NUM_THREADS=0): the same work, without valgrind serialising
# threads, and repeatable counts.
step "instruction counts (callgrind, 640x480)"
mkdir -p "$results/callgrind"
(cd "$results/callgrind" &&
  LP_NUM_THREADS=0 valgrind --tool=callgrind --instr-atstart=no --callgrind-out-file=scene.%p \
    "$bench" --size 640x480 --show-dir "$show_dir" --bursts 1 --frames 1 --warmup 1 --lead-fps 1 --callgrind \
    > frames.tsv 2> valgrind.log)
: > "$results/instructions.tsv"
for dump in "$results"/callgrind/scene.*.[0-9]*; do
  scene=$(sed -n 's/^desc: Trigger: Client Request: //p' "$dump")
  [ "$scene" = start-up ] && continue
  # Self cost of every function, summed by where its code lives: our own
  # sources, the GL driver (Mesa and the code llvmpipe compiles, which
  # has no object), the C library and the rest.
  # (From /, so it names every source by its full path.)
  (cd / && callgrind_annotate --auto=no --inclusive=no --threshold=100 "$dump") |
    awk -v scene="$scene" -v src="$project/" '
      /PROGRAM TOTALS/ || !/^ *[0-9,]+ \(/ { next }
      {
        n = $1; gsub(",", "", n)
        if (index($0, src "runtime/") || index($0, src "geometry/") || index($0, src "scenes/") || index($0, src "platform/") || index($0, src "hosts/")) ours += n
        else if ($NF ~ /dri|gallium|libGL|libOpenGL|libEGL|libglapi|\?\?\?|libLLVM/) driver += n
        else if ($NF ~ /libc\.so|libm\.so/) libc += n
        else other += n
        total += n
      }
      END { printf "%s\t%d\t%d\t%d\t%d\t%d\n", scene, total, ours, driver, libc, other }' >> "$results/instructions.tsv"
done

# ---- start-up before and after the texture library made its own mipmaps ----
step "image loading, GL's mipmaps against the library's own"
: > "$results/loading.tsv"
for _ in $(seq "$startup_runs"); do
  for variant in ostrel-bench-gl-mipmaps ostrel-bench; do
    printf '%s\t%s\n' "$variant" "$("$build/bench/$variant" --show-dir "$show_dir" --startup-only | cut -f2)" >> "$results/loading.tsv"
  done
done
for variant in ostrel-bench-gl-mipmaps ostrel-bench; do
  (cd "$results/callgrind" &&
    LP_NUM_THREADS=0 valgrind --tool=callgrind --instr-atstart=no --callgrind-out-file="$variant.%p" \
      "$build/bench/$variant" --show-dir "$show_dir" --startup-only --callgrind > /dev/null 2>> valgrind.log)
  printf '%s\t%s\n' "$variant" "$(sed -n 's/^totals: //p' "$results/callgrind/$variant".*.1)" >> "$results/loading-instructions.tsv"
done

# ---- the real program under Xvfb: start-up and memory ----
xvfb_pid=""
program_pid=""
cleanup() {
  [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
}
trap cleanup EXIT
exec 3> "$results/display"
Xvfb -displayfd 3 -screen 0 1280x960x24 -nolisten tcp > "$results/xvfb.log" 2>&1 &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 100); do [ -s "$results/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$results/display")"
export SDL_AUDIODRIVER=dummy

step "start-up of the real program ($startup_runs runs)"
probe=$build/bench/libstartup_probe.so
: > "$results/startup.tsv"
for _ in $(seq "$startup_runs"); do
  (cd "$show_dir" && OSTREL_PROBE_OUT="$results/startup.tsv" OSTREL_PROBE_T0=$EPOCHREALTIME LD_PRELOAD=$probe \
    exec "$build/ostrel" > /dev/null 2>> "$results/startup.stderr")
done

step "a whole show of the real program at ten times speed (22.5 s): memory and threads"
faketime_lib=$(dpkg -L libfaketime | grep '/libfaketime\.so\.1$' | head -n1)
(cd "$show_dir" && LD_PRELOAD=$faketime_lib FAKETIME='+0 x10' exec "$build/ostrel" > /dev/null 2> "$results/show.stderr") &
program_pid=$!
: > "$results/memory.tsv"
: > "$results/threads.raw"
while kill -0 "$program_pid" 2>/dev/null; do
  status=$(cat "/proc/$program_pid/status" 2>/dev/null) || break
  cat /proc/"$program_pid"/task/*/stat >> "$results/threads.raw" 2>/dev/null || true
  echo "$((SECONDS - started))	$(awk '/^VmRSS/ {r=$2} /^VmHWM/ {h=$2} END {print r "\t" h}' <<< "$status")" >> "$results/memory.tsv"
  sleep 0.5
done
wait "$program_pid" || true
program_pid=""
# CPU seconds per kind of thread: the show's own, llvmpipe's, the music's;
# each thread's last sample (threads that end early keep theirs).
awk '{
  last[$1] = $0
} END {
  for (tid in last) {
  $0 = last[tid]
  match($0, /\(.*\)/); name = substr($0, RSTART + 1, RLENGTH - 2)
  rest = substr($0, RSTART + RLENGTH + 1); split(rest, f, " ")
  cpu = (f[12] + f[13]) / 100
  if (name ~ /^llvmpipe/) k = "llvmpipe rasteriser threads"
  else if (name ~ /SDLAudio|SDLTimer|SDL/) k = "music (SDL) threads"
  else if (name == "ostrel") k = "main thread (the show and GL set-up)"
  else k = "other threads (" name ")"
  sum[k] += cpu
  }
  for (k in sum) printf "%s\t%.2f\n", k, sum[k]
}' "$results/threads.raw" > "$results/threads.tsv"
kill "$xvfb_pid" 2>/dev/null || true
wait "$xvfb_pid" 2>/dev/null || true
xvfb_pid=""

# ---- the headless capture of tools/show.sh ----
step "headless capture, first $capture_seconds s of the show at 640x480, 60 fps"
capture_start=$EPOCHREALTIME
"$build/ostrel-capture" -C "$show_dir" --video "$results/capture.mp4" --size 640x480 --fps 60 \
  --to "0:$(printf %02d "$capture_seconds")" --quiet > /dev/null 2> "$results/capture.stderr"
capture_wall=$(awk -v a="$capture_start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.1f", b - a }')

step "report"
BENCH_IMAGES_NOTE=$images_note BENCH_MUSIC_NOTE=$music_note BENCH_LOAD=$load_before \
  BENCH_CAPTURE_SECONDS=$capture_seconds BENCH_CAPTURE_WALL=$capture_wall BENCH_QUICK=$quick \
  BENCH_ELAPSED=$((SECONDS - started)) bash bench/report.sh "$results" "$project/docs"
step "done: docs/benchmarks.md and docs/benchmarks.png"
