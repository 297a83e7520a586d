# Shared by the end-to-end tests: a private Xvfb server, the program run in
# a folder of the test's own, and what it left behind.
#   $1: the ostrel binary   $2: the display-log preload library
set -euo pipefail

OSTREL=$(readlink -f "$1")
DISPLAY_LOG_LIB=$(readlink -f "$2")
WORK=$(mktemp -d)
XVFB_PID=""
PROGRAM_PID=""

cleanup() {
    [ -n "$PROGRAM_PID" ] && kill "$PROGRAM_PID" 2>/dev/null || true
    [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$WORK"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Starts Xvfb on a free display with the given screen size (default 1024x768).
start_xvfb() {
    local size=${1:-1024x768}
    exec 3> "$WORK/display"
    Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp > "$WORK/xvfb.log" 2>&1 &
    XVFB_PID=$!
    exec 3>&-
    for _ in $(seq 100); do
        [ -s "$WORK/display" ] && break
        sleep 0.1
    done
    [ -s "$WORK/display" ] || fail "Xvfb did not start"
    export DISPLAY=":$(head -n1 "$WORK/display")"
}

# Runs the program in the background from $WORK/show, the folder a test
# fills with whatever images and music it wants. Extra arguments are a
# command prefix (faketime, env ...).
start_program() {
    mkdir -p "$WORK/show"
    (cd "$WORK/show" && OSTREL_DISPLAY_LOG="$WORK/display.log" LD_PRELOAD="$DISPLAY_LOG_LIB" \
        exec "$@" "$OSTREL" > "$WORK/stdout" 2> "$WORK/stderr") &
    PROGRAM_PID=$!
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

# Waits until the program's window is mapped and has drawn for a moment.
wait_window() {
    for _ in $(seq 100); do
        xdotool search --name '^ostrel$' > /dev/null 2>&1 && { sleep 0.5; return 0; }
        sleep 0.1
    done
    fail "no window named ostrel appeared"
}

# The nineteen messages of a start with every image missing, in slot order.
all_missing_messages() {
    for name in af sticks8 tentacle ts sticks7 cubes 1 2 3 4 6 7 8 pz el tovl cb ttx cred; do
        echo "could not load image ${name}..."
    done
}

# The scenes the program registered, by name, in order of registration
# (freeglut registers one routine of its own for the menu: left out).
displayed_scenes() {
    nm "$OSTREL" > "$WORK/symbols"
    awk 'NR == FNR { v = $1; sub(/^0+/, "", v); if ($3 ~ /scene_/) name[v] = $3; next }
         { n = name[$1]; if (n == "") next; sub(/^_Z[0-9]+/, "", n); sub(/v$/, "", n); print n }' \
        "$WORK/symbols" "$WORK/display.log"
}
