# The whole show, fast-forwarded (ten times: every scene gets frames even on
# a slow software renderer): with every image and the music missing, the
# program reports the nineteen images, registers every scene of the show's
# table in order
# and ends by itself with status 0 once the show time passes 225 s.
source "$(dirname "$0")/lib.sh"

start_xvfb 640x480
start_program faketime -f '+0 x10'
wait_program "$SHOW_LIMIT"
[ "$STATUS" = 0 ] || fail "the show ended with status $STATUS; it said: $(said)"
diff <(all_missing_messages) "$WORK/stderr" || fail "standard error holds more than the image messages"

scenes=$(scene_line)
[ "$scenes" = "$ALL_SCENES" ] || fail "scenes registered: '$scenes', expected '$ALL_SCENES'"
