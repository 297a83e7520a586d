#!/usr/bin/env bash
# A whole show drawn by the sanitizer build's ostrel-capture at a coarse
# 5 frames a second, from a show folder of every kind of odd image, to a
# storyboard. It must end with status 0 and say nothing but the refused
# images' messages and its own summary: any sanitizer report fails it.
#   sanitized_capture.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

source "$(dirname "$0")/../../tests/support/odd_show.sh"
read_show_files "$build/show-files.tsv"
make_mixed_show "$build/tests/make_odd_file" "$work/show"

echo "capture: a whole show at 5 fps under the sanitizers"
status=0
"$build/ostrel-capture" -C "$work/show" --fps 5 --storyboard "$work/board.png" \
    > "$work/stdout" 2> "$work/stderr" || status=$?
if [ "$status" != 0 ] || grep -qE 'Sanitizer|runtime error' "$work/stderr"; then
    cat "$work/stderr"
    echo "capture: FAILED with status $status"
    exit 1
fi
grep -v '^could not load image ' "$work/stderr" | grep -v '^ostrel-capture: ' && {
    echo "capture: something else was said on standard error"
    exit 1
}
echo "capture: $(grep -c '^could not load image ' "$work/stderr") refused images reported, $(tail -n1 "$work/stderr")"
