# Bad or short music never changes the show: with "0409.ogg" corrupt, or a
# valid track much shorter than the show (it loops), the show still runs
# through every scene and ends by itself with status 0, saying nothing but
# the image messages.
source "$(dirname "$0")/lib.sh"

start_xvfb 640x480
expected="intro tunnel_a spinning_cube cube_lattice puzzle tunnel_b blobs outro"

make_corrupt() { head -c 5000 /dev/urandom > "$WORK/show/0409.ogg"; }
make_short() {
    ffmpeg -nostdin -loglevel error -f lavfi -i "sine=frequency=440:duration=2" -ac 2 -c:a libvorbis "$WORK/show/0409.ogg"
}

for kind in corrupt short; do
    rm -rf "$WORK/show" "$WORK/display.log"
    mkdir -p "$WORK/show"
    "make_$kind"
    start_program env SDL_AUDIODRIVER=dummy faketime -f '+0 x10'
    wait_program 120
    [ "$STATUS" = 0 ] || fail "$kind music: the show ended with status $STATUS"
    diff <(all_missing_messages) "$WORK/stderr" || fail "$kind music: standard error holds more than the image messages"
    scenes=$(displayed_scenes | tr '\n' ' ' | sed 's/ $//;s/scene_//g')
    [ "$scenes" = "$expected" ] || fail "$kind music: scenes registered: '$scenes'"
done
