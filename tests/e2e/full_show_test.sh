# The whole show, fast-forwarded (ten times: every scene gets frames even on
# a slow software renderer): with every image and the music missing, the
# program reports the nineteen images, registers all eight scenes in order
# and ends by itself with status 0 once the show time passes 225 s.
source "$(dirname "$0")/lib.sh"

start_xvfb 640x480
start_program faketime -f '+0 x10'
wait_program "$SHOW_LIMIT"
[ "$STATUS" = 0 ] || fail "the show ended with status $STATUS; it said: $(said)"
diff <(all_missing_messages) "$WORK/stderr" || fail "standard error holds more than the image messages"

expected="intro tunnel_a spinning_cube cube_lattice puzzle tunnel_b blobs outro"
scenes=$(displayed_scenes | tr '\n' ' ' | sed 's/ $//;s/scene_//g')
[ "$scenes" = "$expected" ] || fail "scenes registered: '$scenes', expected '$expected'"
