# The window and the keys: one full-screen window on an opaque depth-24
# visual; every key but Escape does nothing; Escape ends the show with status 0.
# Then Ctrl-C's SIGINT and SIGTERM (from `timeout`, or a desktop session
# ending) each end a running show at once, by the signal, saying nothing.
source "$(dirname "$0")/lib.sh"

start_xvfb 1024x768
start_program env SDL_AUDIODRIVER=dummy
wait_window

wait_full_screen
window=$(xdotool search --name '^ostrel$' | head -n1)
info=$(xwininfo -id "$window")
grep -q 'Width: 1024' <<< "$info" || fail "the window is not full screen: $info"
grep -q 'Height: 768' <<< "$info" || fail "the window is not full screen: $info"
grep -q 'Depth: 24' <<< "$info" || fail "the window is not on a depth-24 visual: $info"

# Then the right button: once its menu is shown, the keys before it have been
# handled. A click beside the menu closes it.
xdotool key a space Return Left F1 q mousemove 300 300 mousedown 3
kill -0 "$PROGRAM_PID" 2>/dev/null || fail "a key other than Escape ended the program"
wait_menu shown
xdotool mousemove 100 100 mouseup 3 click 1
wait_menu hidden

xdotool key Escape
wait_program "$END_LIMIT"
[ "$STATUS" = 0 ] || fail "Escape ended the program with status $STATUS; it said: $(said)"
diff <(all_missing_messages) "$WORK/stderr" || fail "standard error holds more than the image messages"

for signal in INT TERM; do
    run="$WORK/sig$signal"
    start_program_in "$run" env SDL_AUDIODRIVER=dummy
    # Full screen: the images are loaded and their messages said, and the
    # show runs.
    wait_window
    wait_full_screen
    kill -s "$signal" "$PROGRAM_PID"
    wait_program "$END_LIMIT"
    [ "$STATUS" = $((128 + $(kill -l "$signal"))) ] || fail "SIG$signal ended the program with status $STATUS; it said: $(said "$run")"
    diff <(all_missing_messages) "$run/stderr" || fail "SIG$signal: standard error holds more than the image messages"
    echo "SIG$signal: the show ended at once, status $STATUS"
done
