# Keys: every key but Escape does nothing; Escape ends the show with status 0.
source "$(dirname "$0")/lib.sh"

start_xvfb
start_program env SDL_AUDIODRIVER=dummy
wait_window

xdotool key a space Return Left F1 q
sleep 0.5
kill -0 "$PROGRAM_PID" 2>/dev/null || fail "a key other than Escape ended the program"

xdotool key Escape
wait_program 10
[ "$STATUS" = 0 ] || fail "Escape ended the program with status $STATUS"
diff <(all_missing_messages) "$WORK/stderr" || fail "standard error holds more than the image messages"
