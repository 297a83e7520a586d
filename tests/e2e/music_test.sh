# Bad or short music never changes the show. With "0409.ogg" missing, empty,
# not Ogg (text, random bytes), a directory, a FIFO (which would block its
# opening), a valid track followed by 64 MiB of zeros (which the Vorbis
# library would search through for a time growing with the square of that
# length), cut off half-way, or a valid
# track much shorter than the show, the show runs through every scene and
# ends by itself with status 0, saying nothing but the image messages. The
# mixed output, written to a file by SDL's disk driver, is silent from end
# to end where the music is unusable, and still sounding in the show's last
# seconds where the track is short or cut (it loops).
source "$(dirname "$0")/lib.sh"

start_xvfb 640x480
second=$((44100 * 2 * 2))   # bytes of 16-bit stereo output a second

tone() {   # $1: seconds, $2: file
    ffmpeg -nostdin -loglevel error -f lavfi -i "sine=frequency=440:duration=$1" -ac 2 -c:a libvorbis "$2"
}
make_missing() { :; }
make_empty() { : > "$1"; }
make_text() { echo "not music" > "$1"; }
make_random() { head -c 5000 /dev/urandom > "$1"; }
make_directory() { mkdir "$1"; }
make_fifo() { mkfifo "$1"; }
make_zero_tail() { tone 2 "$1"; truncate -s +64M "$1"; }
make_cut() { tone 10 "$WORK/full.ogg"; head -c $(($(stat -c %s "$WORK/full.ogg") / 2)) "$WORK/full.ogg" > "$1"; }
make_short() { tone 2 "$1"; }
silent_kinds="missing empty text random directory fifo zero_tail"
sounding_kinds="cut short"

for kind in $silent_kinds $sounding_kinds; do
    mkdir -p "$WORK/$kind/show"
    "make_$kind" "$WORK/$kind/show/$MUSIC_FILE"
done
declare -A pid
for kind in $silent_kinds $sounding_kinds; do
    start_program_in "$WORK/$kind" env SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$WORK/$kind/out.raw" \
        faketime -f '+0 x10'
    pid[$kind]=$PROGRAM_PID
done

for kind in $silent_kinds $sounding_kinds; do
    run="$WORK/$kind"
    PROGRAM_PID=${pid[$kind]}
    wait_program "$SHOW_LIMIT"
    [ "$STATUS" = 0 ] || fail "$kind music: the show ended with status $STATUS; it said: $(said "$run")"
    diff <(all_missing_messages) "$run/stderr" || fail "$kind music: standard error holds more than the image messages"
    scenes=$(scene_line "$run/display.log")
    [ "$scenes" = "$ALL_SCENES" ] || fail "$kind music: scenes registered: '$scenes'"

    size=$(stat -c %s "$run/out.raw")
    [ "$size" -gt $((150 * second)) ] || fail "$kind music: only $((size / second)) s of output for the whole show"
    if [[ " $silent_kinds " == *" $kind "* ]]; then
        cmp -s -n "$size" "$run/out.raw" /dev/zero || fail "$kind music: the output is not silent"
    else
        tail -c $((10 * second)) "$run/out.raw" | cmp -s - <(head -c $((10 * second)) /dev/zero) &&
            fail "$kind music: silent in the show's last seconds, so the track did not loop"
    fi
    echo "$kind music: $((size / second)) s of output, status 0, every scene"
    rm -f "$run/out.raw"
done
