# The right-button menu: its one entry, "Exit", ends the show with status 0.
source "$(dirname "$0")/lib.sh"

start_xvfb
start_program env SDL_AUDIODRIVER=dummy
wait_window
wait_full_screen

# Press the right button, move onto the entry, release to choose it.
xdotool mousemove 300 300 mousedown 3
sleep 0.5
xdotool mousemove 312 308
sleep 0.3
xdotool mouseup 3
wait_program 10
[ "$STATUS" = 0 ] || fail "Exit ended the program with status $STATUS; it said: $(said)"
diff <(all_missing_messages) "$WORK/stderr" || fail "standard error holds more than the image messages"
