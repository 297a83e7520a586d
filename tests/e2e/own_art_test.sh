# The show with the pictures and music the build made (build/show): every
# one of the nineteen images loads, so nothing is written on standard error,
# and the show plays its music and ends on Escape with status 0.
source "$(dirname "$0")/lib.sh"

made=${3:?the folder the build made the show in}
for name in af sticks8 tentacle ts2 sticks7 cubes 1 2 3 4 6 7 8 pz el tovl cb ttx cred2; do
    [ -s "$made/$name.png" ] || fail "the build made no $name.png in $made"
done
[ -s "$made/0409.ogg" ] || fail "the build made no 0409.ogg in $made"
mkdir -p "$WORK/show"
cp "$made"/*.png "$made/0409.ogg" "$WORK/show/"

start_xvfb 640x480
start_program env SDL_AUDIODRIVER=dummy
wait_window
# The nineteen textures load after the window is made and before it maps,
# which takes a while on a busy machine; a key sent before the window maps
# is lost, so Escape is repeated until the show has ended.
for _ in $(seq 60); do
    kill -0 "$PROGRAM_PID" 2>/dev/null || break
    xdotool key Escape
    sleep 1
done
wait_program 10
[ "$STATUS" = 0 ] || fail "Escape ended the show with status $STATUS; it said: $(said)"
[ ! -s "$WORK/stderr" ] || fail "standard error is not empty: $(cat "$WORK/stderr")"
