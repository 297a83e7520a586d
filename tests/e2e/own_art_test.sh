# The show with the pictures and music the build made (build/show): every
# one of the nineteen images loads, so nothing is written on standard error,
# and the show plays its music and ends on Escape with status 0.
source "$(dirname "$0")/lib.sh"

made=${3:?the folder the build made the show in}
mkdir -p "$WORK/show"
for file in "${IMAGE_FILES[@]}" "$MUSIC_FILE"; do
    [ -s "$made/$file" ] || fail "the build made no $file in $made"
    cp "$made/$file" "$WORK/show/"
done

start_xvfb 640x480
start_program env SDL_AUDIODRIVER=dummy
wait_window
# The nineteen textures load after the window is made and before it maps,
# which takes a while on a busy machine, and a key sent before then is
# lost: Escape waits until the window is full screen.
wait_full_screen
xdotool key Escape
wait_program "$END_LIMIT"
[ "$STATUS" = 0 ] || fail "Escape ended the show with status $STATUS; it said: $(said)"
[ ! -s "$WORK/stderr" ] || fail "standard error is not empty: $(cat "$WORK/stderr")"
