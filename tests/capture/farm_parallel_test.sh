#!/usr/bin/env bash
# The GNU parallel recipe as the README gives it, with this machine as the
# only "remote" one (-S 2/:, two jobs at once): three parts of a short
# lossless range drawn as parallel's jobs, returned into a folder, joined;
# the joined frames must equal those of one process (--jobs 1).
#   farm_parallel_test.sh BUILD_DIR
# Exits 77 (skipped) when GNU parallel is not installed.
set -euo pipefail
build=$(cd "$1" && pwd)
command -v parallel >/dev/null || { echo "SKIP: no GNU parallel (install parallel)"; exit 77; }
work=$(mktemp -d "${TMPDIR:-/tmp}/ostrel-parallel-XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
export PATH=$build:$PATH
fail() { echo "FAIL: $*"; exit 1; }

show=$build/show
options=(--size 32x24 --fps 20 --from 12 --to 14.5 --lossless)
mkdir parts
parallel --will-cite -S 2/: --return parts/part-{}.mkv --return parts/part-{}.mkv.manifest --cleanup \
    ostrel-capture -C "$show" "${options[@]}" --part {}/3 -v parts/part-{}.mkv ::: 0 1 2 2>parallel.log ||
    { cat parallel.log; fail "a part failed"; }
ostrel-capture --join parts -v joined.mkv -C "$show" 2>join.log || { cat join.log; fail "the join failed"; }
grep -q "part 2/3: 100 %" parallel.log || fail "parallel's output has no progress lines"

ostrel-capture -q -C "$show" "${options[@]}" --jobs 1 -v whole.mkv
hashes() { ffmpeg -v error -i "$1" -map 0:v -f framemd5 - | grep -v '^#' | cut -d, -f6; }
[ "$(hashes whole.mkv | wc -l)" = 50 ] || fail "the one-process video does not hold 50 frames"
[ "$(hashes joined.mkv)" = "$(hashes whole.mkv)" ] || fail "the joined frames differ from one process's"
echo "the parts drawn by GNU parallel join into the frames of one process"
