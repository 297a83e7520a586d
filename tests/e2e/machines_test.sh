# Bad machines. No display: GLUT's own error, a non-zero status, at once.
# Then whole shows, fast-forwarded, each on an X server of its own, all
# ending by themselves with status 0, every scene in order and nothing but
# the image messages on standard error:
#   - no sound device (ALSA asked for a card that does not exist; it would
#     print its complaints on standard error if they were let through),
#   - a screen of 32 x 24 pixels,
#   - a screen of 1 x 1 pixels, where the window lies wholly off the screen,
#   - a window wholly covered by another full-screen window,
#   - then a large screen, 7680 x 4320, on its own and only five times as
#     fast, so that on a quiet machine even the sliding puzzle's 21 s get
#     frames at that size. One frame there costs llvmpipe seconds of CPU, and
#     on a busy machine one frame can outlast a whole scene's window (a
#     frame of tunnel A then runs past the spinning cube's 32.5 s): so there
#     the scenes drawn must come in the show's order, from the intro to the
#     outro, and the test says which it missed.
source "$(dirname "$0")/lib.sh"

# ---- no display ----
for display in unset :4242; do
    mkdir -p "$WORK/no-display-$display"
    if [ "$display" = unset ]; then
        start_program_in "$WORK/no-display-$display" env -u DISPLAY
    else
        start_program_in "$WORK/no-display-$display" env DISPLAY="$display"
    fi
    wait_program "$END_LIMIT"
    [ "$STATUS" != 0 ] || fail "no display ($display): status 0"
    grep -q "failed to open display" "$WORK/no-display-$display/stderr" ||
        fail "no display ($display): not GLUT's error: $(cat "$WORK/no-display-$display/stderr")"
    grep -q "could not load image" "$WORK/no-display-$display/stderr" &&
        fail "no display ($display): it went on to load images"
    echo "no display ($display): status $STATUS, $(head -n1 "$WORK/no-display-$display/stderr")"
done

# True if the words of $1 are a subsequence of the words of $2 that begins
# with its first word and ends with its last.
in_order_from_first_to_last() {
    local -a seen=($1) all=($2)
    [ "${#seen[@]}" -gt 0 ] && [ "${seen[0]}" = "${all[0]}" ] && [ "${seen[-1]}" = "${all[-1]}" ] || return 1
    local i=0 word
    for word in "${all[@]}"; do
        [ "$i" -lt "${#seen[@]}" ] && [ "${seen[$i]}" = "$word" ] && i=$((i + 1))
    done
    [ "$i" = "${#seen[@]}" ]
}

check_show() {   # $1: the run's name; PROGRAM_PID set
    local run="$WORK/$1"
    wait_program "$SHOW_LIMIT"
    [ "$STATUS" = 0 ] || fail "$1: the show ended with status $STATUS; it said: $(said "$run")"
    diff <(all_missing_messages) "$run/stderr" || fail "$1: standard error holds more than the image messages"
    local scenes
    scenes=$(scene_line "$run/display.log")
    [ "$scenes" = "$ALL_SCENES" ] || fail "$1: scenes registered: '$scenes'"
    echo "$1: status 0, every scene, only the image messages"
}

# ---- four at once ----
declare -A pid
start_xvfb 640x480
start_program_in "$WORK/no-sound" env -u SDL_AUDIODRIVER SDL_AUDIODRIVER=alsa AUDIODEV=hw:99 faketime -f '+0 x10'
pid[no-sound]=$PROGRAM_PID
start_xvfb 32x24
start_program_in "$WORK/small-screen" env SDL_AUDIODRIVER=dummy faketime -f '+0 x10'
pid[small-screen]=$PROGRAM_PID
start_xvfb 1x1
start_program_in "$WORK/off-screen" env SDL_AUDIODRIVER=dummy faketime -f '+0 x10'
pid[off-screen]=$PROGRAM_PID
start_xvfb 320x240
start_program_in "$WORK/covered" env SDL_AUDIODRIVER=dummy faketime -f '+0 x10'
pid[covered]=$PROGRAM_PID
wait_window
wait_full_screen   # the covered show runs before the other maps over it
start_program_in "$WORK/covering" env SDL_AUDIODRIVER=dummy   # real time: still there when the other ends
covering_pid=$PROGRAM_PID
wait_window 2

for name in no-sound small-screen off-screen covered; do
    PROGRAM_PID=${pid[$name]}
    check_show "$name"
done
kill -0 "$covering_pid" 2>/dev/null || fail "the covering show ended before the covered one"

# ---- a large screen ----
start_xvfb 7680x4320
start_program_in "$WORK/large-screen" env SDL_AUDIODRIVER=dummy faketime -f '+0 x5'
large_pid=$PROGRAM_PID
wait_window
wait_full_screen
window=$(xdotool search --name '^ostrel$' | head -n1)
info=$(xwininfo -id "$window")
grep -q 'Width: 7680' <<< "$info" && grep -q 'Height: 4320' <<< "$info" ||
    fail "large screen: the window is not full screen: $info"
PROGRAM_PID=$large_pid
wait_program "$SHOW_LIMIT"
[ "$STATUS" = 0 ] || fail "large screen: the show ended with status $STATUS; it said: $(said "$WORK/large-screen")"
diff <(all_missing_messages) "$WORK/large-screen/stderr" || fail "large screen: standard error holds more than the image messages"
scenes=$(scene_line "$WORK/large-screen/display.log")
in_order_from_first_to_last "$scenes" "$ALL_SCENES" ||
    fail "large screen: scenes registered out of the show's order, or not from the intro to the outro: '$scenes'"
missed=$(comm -13 <(tr ' ' '\n' <<< "$scenes" | sort) <(tr ' ' '\n' <<< "$ALL_SCENES" | sort) | tr '\n' ' ')
echo "large-screen: status 0, scenes in order${missed:+, a frame outlasted the windows of: $missed}"
