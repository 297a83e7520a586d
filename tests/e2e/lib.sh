# Shared by the end-to-end tests: a private Xvfb server, the program run in
# a folder of the test's own, and what it left behind.
#   $1: the ostrel binary   $2: the display-log preload library
#   $3: the folder the build made the show in (the build's list of the
#   show's files, show-files.tsv, lies beside it)   $4: make_odd_file, which
#   makes odd files under image names
set -euo pipefail

OSTREL=$(readlink -f "$1")
DISPLAY_LOG_LIB=$(readlink -f "$2")
MAKE_ODD_FILE=${4:+$(readlink -f "$4")}
WORK=$(mktemp -d)
XVFB_PIDS=()
PROGRAM_PID=""
PROGRAM_PIDS=()

cleanup() {
    for pid in "${PROGRAM_PIDS[@]}" "${XVFB_PIDS[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    wait 2>/dev/null || true
    rm -rf "$WORK"
}
trap cleanup EXIT

# The images in slot order (IMAGE_FILES), each one's message (IMAGE_MESSAGES)
# and the music (MUSIC_FILE).
source "$(dirname "${BASH_SOURCE[0]}")/../support/odd_show.sh"
read_show_files "$(dirname "${3:?the folder the build made the show in}")/show-files.tsv"
# Every scene of the show's table in time order, as scene_line writes them.
ALL_SCENES=$(printf '%s\n' "${SCENE_ROUTINES[@]}" | sed 's/^scene_//' | tr '\n' ' ' | sed 's/ $//')

# A command prefix that runs the program as an ordinary user: root reads a
# file whatever its permissions, a user does not. Call prepare_ordinary_user
# first, which opens $WORK to that user and copies the program there (its
# build folder may be closed to others).
AS_ORDINARY_USER=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
prepare_ordinary_user() {
    chmod 755 "$WORK"
    mkdir -p "$WORK/bin"
    cp "$OSTREL" "$DISPLAY_LOG_LIB" "$WORK/bin/"
    OSTREL="$WORK/bin/$(basename "$OSTREL")"
    DISPLAY_LOG_LIB="$WORK/bin/$(basename "$DISPLAY_LOG_LIB")"
}

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Starts Xvfb on a free display with the given screen size (default 1024x768)
# and colour depth (default 24).
start_xvfb() {
    local size=${1:-1024x768} depth=${2:-24}
    exec 3> "$WORK/display"
    Xvfb -displayfd 3 -screen 0 "${size}x${depth}" -nolisten tcp > "$WORK/xvfb.log" 2>&1 &
    XVFB_PIDS+=($!)
    exec 3>&-
    for _ in $(seq 100); do
        [ -s "$WORK/display" ] && break
        sleep 0.1
    done
    [ -s "$WORK/display" ] || fail "Xvfb did not start"
    export DISPLAY=":$(head -n1 "$WORK/display")"
}

# Runs the program in the background from $1/show, the folder a test fills
# with whatever images and music it wants; what it says goes to $1/stdout
# and $1/stderr, the scenes it registers to $1/display.log. Extra arguments
# are a command prefix (faketime, env ...). Sets PROGRAM_PID.
start_program_in() {
    local run=$1
    shift
    mkdir -p "$run/show"
    : > "$run/display.log"
    chmod 666 "$run/display.log"   # the program may run as an ordinary user
    (cd "$run/show" && OSTREL_DISPLAY_LOG="$run/display.log" LD_PRELOAD="$DISPLAY_LOG_LIB" \
        exec "$@" "$OSTREL" > "$run/stdout" 2> "$run/stderr") &
    PROGRAM_PID=$!
    PROGRAM_PIDS+=("$PROGRAM_PID")
}

# The same with $WORK as the run's folder.
start_program() {
    start_program_in "$WORK" "$@"
}

# Waits up to $1 seconds for the program to end; sets STATUS.
wait_program() {
    local limit=$1
    for _ in $(seq $((limit * 10))); do
        kill -0 "$PROGRAM_PID" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$PROGRAM_PID" 2>/dev/null; then
        fail "the program was still running after ${limit} s"
    fi
    STATUS=0
    wait "$PROGRAM_PID" || STATUS=$?
    PROGRAM_PID=""
}

# What the run in $1 (default $WORK) said besides the image messages: any
# failing show's own words go into the test's failure.
said() {
    grep -v '^could not load image' "${1:-$WORK}/stderr" || true
}

# Waits for the show of PROGRAM_PID, run in $1, to end by itself within $3
# seconds (default 180); fails unless it ended with status 0, said nothing
# but the nineteen image messages and registered every scene in order. $2
# names the run in messages.
check_whole_show() {
    local run=$1 label=$2 limit=${3:-180}
    wait_program "$limit"
    [ "$STATUS" = 0 ] || fail "$label: the show ended with status $STATUS; it said: $(said "$run")"
    diff <(all_missing_messages) "$run/stderr" || fail "$label: standard error holds more than the image messages"
    local scenes
    scenes=$(scene_line "$run/display.log")
    [ "$scenes" = "$ALL_SCENES" ] || fail "$label: scenes registered: '$scenes'"
}

# Waits until the program's window is mapped and has drawn for a moment.
wait_window() {
    for _ in $(seq 100); do
        xdotool search --name '^ostrel$' > /dev/null 2>&1 && { sleep 0.5; return 0; }
        sleep 0.1
    done
    fail "no window named ostrel appeared"
}

# Waits until the window covers the whole screen. The full-screen request is
# carried out inside GLUT's main loop, after the images have loaded, so from
# then on the program handles input; a slow start-up would lose earlier input.
wait_full_screen() {
    local window screen size
    window=$(xdotool search --name '^ostrel$' | head -n1)
    screen=$(xwininfo -root | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }')
    for _ in $(seq 300); do
        size=$(xwininfo -id "$window" 2>/dev/null | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }')
        [ "$size" = "$screen" ] && { sleep 0.3; return 0; }
        sleep 0.1
    done
    fail "the window never covered the screen ($size of $screen)"
}

# The nineteen messages of a start with every image missing, in slot order.
all_missing_messages() {
    printf '%s\n' "${IMAGE_MESSAGES[@]}"
}

# The scenes the program registered, by name, in order of registration
# (freeglut registers one routine of its own for the menu: left out).
# $1: the display log, $WORK/display.log unless given.
displayed_scenes() {
    nm "$OSTREL" > "$WORK/symbols"
    awk 'NR == FNR { v = $1; sub(/^0+/, "", v); if ($3 ~ /scene_/) name[v] = $3; next }
         { n = name[$1]; if (n == "") next; sub(/^_Z[0-9]+/, "", n); sub(/v$/, "", n); print n }' \
        "$WORK/symbols" "${1:-$WORK/display.log}"
}

# The scenes as one line of short names ("intro tunnel_a ...").
scene_line() {
    displayed_scenes "$@" | sed 's/^scene_//' | tr '\n' ' ' | sed 's/ $//'
}
