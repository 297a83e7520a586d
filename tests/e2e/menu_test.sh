# The right-button menu: its one entry, "Exit", ends the show with status 0.
source "$(dirname "$0")/lib.sh"

start_xvfb
start_program env SDL_AUDIODRIVER=dummy
wait_window
wait_full_screen

# Press the right button; once the menu is shown, move onto the entry and
# release to choose it (the program handles the two in order).
xdotool mousemove 300 300 mousedown 3
wait_menu shown
xdotool mousemove 312 308 mouseup 3
wait_program "$END_LIMIT"
[ "$STATUS" = 0 ] || fail "Exit ended the program with status $STATUS; it said: $(said)"
diff <(all_missing_messages) "$WORK/stderr" || fail "standard error holds more than the image messages"
