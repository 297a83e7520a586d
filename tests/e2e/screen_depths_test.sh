# Screens of every colour depth Xvfb offers (32 it refuses to start with).
#   - 16 and 30 bits: GL offers a framebuffer alpha only on the hidden 32-bit
#     visual, or a 2-bit one; the program takes the mode without alpha where
#     it must and plays the whole show, status 0, nothing but the image
#     messages.
#   - 15 bits: every GL configuration sits on the hidden 32-bit visual, and
#     8 bits has no GL at all: one line saying so, a non-zero status, at
#     once, before any image is loaded.
source "$(dirname "$0")/lib.sh"

declare -A pid
for depth in 16 30; do
    start_xvfb 320x240 "$depth"
    start_program_in "$WORK/depth-$depth" env SDL_AUDIODRIVER=dummy faketime -f '+0 x10'
    pid[$depth]=$PROGRAM_PID
done

for depth in 8 15; do
    start_xvfb 320x240 "$depth"
    run="$WORK/depth-$depth"
    start_program_in "$run" env SDL_AUDIODRIVER=dummy
    wait_program "$END_LIMIT"
    [ "$STATUS" != 0 ] || fail "$depth-bit screen: status 0"
    [ "$(wc -l < "$run/stderr")" = 1 ] || fail "$depth-bit screen: not one line: $(cat "$run/stderr")"
    grep -q "could not load image" "$run/stderr" && fail "$depth-bit screen: it went on to load images"
    echo "$depth-bit screen: status $STATUS, $(cat "$run/stderr")"
done

for depth in 16 30; do
    PROGRAM_PID=${pid[$depth]}
    check_whole_show "$WORK/depth-$depth" "$depth-bit screen"
    echo "$depth-bit screen: status 0, every scene, only the image messages"
done
