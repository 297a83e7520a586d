# Bad images on the real program, run as an ordinary user (root would read
# an unreadable file). Every odd kind alone under "af.png", the other
# eighteen images good: a refused kind gives exactly af's message, a valid
# one loads silently, and the show ends by itself with status 0. Then all
# together, a different kind in each of the nineteen slots: exactly the
# refused ones' messages in slot order, nothing else on standard error, and
# every scene of the show in order to its normal end. Last, the same valid
# 1-bit image of the largest texture size (32 KiB of file) in all nineteen
# slots, which once cost gigabytes each: nineteen messages, the whole show.
source "$(dirname "$0")/lib.sh"

[ -n "$MAKE_ODD_FILE" ] || fail "make_odd_file not given"
prepare_ordinary_user
mapfile -t kinds < <("$MAKE_ODD_FILE" --list | cut -f1)
declare -A refused
while IFS=$'\t' read -r kind outcome _; do
    [ "$outcome" = refused ] && refused[$kind]=1
done < <("$MAKE_ODD_FILE" --list)

# ---- each kind alone, four runs at a time on a small screen, fast ----
start_xvfb 160x120
declare -A alone_pid
to_make=()   # kind and path pairs, all made by one make_odd_file
for kind in "${kinds[@]}"; do
    run="$WORK/alone-$kind"
    mkdir -p "$run/show"
    for file in "${IMAGE_FILES[@]:1}"; do
        to_make+=(one-pixel "$run/show/$file")
    done
    to_make+=("$kind" "$run/show/${IMAGE_FILES[0]}")
done
"$MAKE_ODD_FILE" "${to_make[@]}"
check_alone() {
    local kind=$1 run="$WORK/alone-$1"
    PROGRAM_PID=${alone_pid[$kind]}
    wait_program "$SHOW_LIMIT"
    [ "$STATUS" = 0 ] || fail "$kind alone: the show ended with status $STATUS; it said: $(said "$run")"
    if [ -n "${refused[$kind]:-}" ]; then
        diff <(echo "${IMAGE_MESSAGES[0]}") "$run/stderr" || fail "$kind alone: wrong messages"
    else
        diff /dev/null "$run/stderr" || fail "$kind alone: a valid image was refused or something was said"
    fi
}
running=()
for kind in "${kinds[@]}"; do
    start_program_in "$WORK/alone-$kind" env SDL_AUDIODRIVER=dummy "${AS_ORDINARY_USER[@]}" faketime -f '+0 x100'
    alone_pid[$kind]=$PROGRAM_PID
    running+=("$kind")
    if [ ${#running[@]} = 4 ]; then
        for k in "${running[@]}"; do check_alone "$k"; done
        running=()
    fi
done
for k in "${running[@]}"; do check_alone "$k"; done
echo "each kind alone: ${#kinds[@]} runs passed"

# ---- all together, one kind a slot, the whole show ----
together=(missing zero-bytes truncated-header truncated-data jpeg text directory dangling-link unreadable
          fifo huge-claim too-wide bad-crc-data text-bomb one-pixel 16-bit palette grey-alpha interlaced)
[ ${#together[@]} = ${#IMAGE_FILES[@]} ] || fail "one kind a slot: ${#together[@]} kinds for ${#IMAGE_FILES[@]} slots"
run="$WORK/together"
mkdir -p "$run/show"
expected=""
to_make=()
for i in "${!IMAGE_FILES[@]}"; do
    to_make+=("${together[$i]}" "$run/show/${IMAGE_FILES[$i]}")
    [ -n "${refused[${together[$i]}]:-}" ] && expected+="${IMAGE_MESSAGES[$i]}"$'\n'
done
"$MAKE_ODD_FILE" "${to_make[@]}"
start_xvfb 640x480
start_program_in "$run" env SDL_AUDIODRIVER=dummy "${AS_ORDINARY_USER[@]}" faketime -f '+0 x10'
wait_program "$SHOW_LIMIT"
[ "$STATUS" = 0 ] || fail "all together: the show ended with status $STATUS; it said: $(said "$run")"
diff <(printf '%s' "$expected") "$run/stderr" || fail "all together: standard error is not exactly the refused images' messages"
scenes=$(scene_line "$run/display.log")
[ "$scenes" = "$ALL_SCENES" ] || fail "all together: scenes registered: '$scenes', expected '$ALL_SCENES'"

# ---- the largest valid image in every slot ----
run="$WORK/largest-everywhere"
mkdir -p "$run/show"
"$MAKE_ODD_FILE" largest-valid "$run/largest.png"
for file in "${IMAGE_FILES[@]}"; do
    cp "$run/largest.png" "$run/show/$file"
done
start_program_in "$run" env SDL_AUDIODRIVER=dummy faketime -f '+0 x10'   # the puzzle's 21 s need frames
check_whole_show "$run" "largest image everywhere"
echo "largest image everywhere: nineteen messages, every scene, status 0"
