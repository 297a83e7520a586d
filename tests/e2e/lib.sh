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

# Every wait below is for a state (a file written, a window mapped or full
# screen, a process ended), never for a stretch of time. A limit only tells
# a hang from a slow machine, so each lies far above what the state takes
# on two cores at a load of 20 with the sanitizers:
#   START_LIMIT: Xvfb listening, a window mapped, a window full screen once
#     the images have loaded (under 2 s on an idle machine);
#   END_LIMIT: a program told to end (Escape, Exit, a signal) or one that
#     cannot start (under 1 s);
#   SHOW_LIMIT: a show fast-forwarded at least five times, to its end: 45 s
#     of show at most, and several shows may share the two cores.
START_LIMIT=120
END_LIMIT=60
SHOW_LIMIT=300

# Runs the command every tenth of a second until it succeeds; fails with
# "$2 within $1 s" if it has not after $1 seconds.
wait_until() {
    local limit=$1 what=$2
    shift 2
    local deadline=$((SECONDS + limit))
    until "$@"; do
        [ "$SECONDS" -lt "$deadline" ] || fail "$what within $limit s"
        sleep 0.1
    done
}

# Starts Xvfb on a free display with the given screen size (default 1024x768)
# and colour depth (default 24).
start_xvfb() {
    local size=${1:-1024x768} depth=${2:-24}
    exec 3> "$WORK/display"
    Xvfb -displayfd 3 -screen 0 "${size}x${depth}" -nolisten tcp > "$WORK/xvfb.log" 2>&1 &
    XVFB_PIDS+=($!)
    exec 3>&-
    wait_until "$START_LIMIT" "Xvfb did not start" test -s "$WORK/display"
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
program_ended() {
    ! kill -0 "$PROGRAM_PID" 2>/dev/null
}
wait_program() {
    wait_until "$1" "the program did not end" program_ended
    STATUS=0
    wait "$PROGRAM_PID" || STATUS=$?
    PROGRAM_PID=""
}

# What the run in $1 (default $WORK) said besides the image messages: any
# failing show's own words go into the test's failure.
said() {
    grep -v '^could not load image' "${1:-$WORK}/stderr" || true
}

# Waits for the show of PROGRAM_PID, run in $1, to end by itself within
# SHOW_LIMIT; fails unless it ended with status 0, said nothing but the
# nineteen image messages and registered every scene in order. $2 names the
# run in messages.
check_whole_show() {
    local run=$1 label=$2
    wait_program "$SHOW_LIMIT"
    [ "$STATUS" = 0 ] || fail "$label: the show ended with status $STATUS; it said: $(said "$run")"
    diff <(all_missing_messages) "$run/stderr" || fail "$label: standard error holds more than the image messages"
    local scenes
    scenes=$(scene_line "$run/display.log")
    [ "$scenes" = "$ALL_SCENES" ] || fail "$label: scenes registered: '$scenes'"
}

# Waits until $1 windows (default one) named ostrel are there.
windows_there() {
    [ "$(xdotool search --name '^ostrel$' 2>/dev/null | wc -l)" -ge "$1" ]
}
wait_window() {
    wait_until "$START_LIMIT" "no window named ostrel appeared" windows_there "${1:-1}"
}

# Waits until every window named ostrel covers the whole screen. The
# full-screen request is carried out inside GLUT's main loop, after the
# images have loaded, so from then on the program handles input (a slow
# start-up would lose earlier input) and has said what it says at start.
window_size() {
    xwininfo "$@" 2>/dev/null | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }'
}
all_full_screen() {
    local screen window
    screen=$(window_size -root)
    for window in $(xdotool search --name '^ostrel$' 2>/dev/null); do
        [ "$(window_size -id "$window")" = "$screen" ] || return 1
    done
}
wait_full_screen() {
    wait_until "$START_LIMIT" "the window never covered the screen" all_full_screen
}

# Waits until the right button's menu is shown ($1 = shown) or gone
# ($1 = hidden), failing if the program ends meanwhile. The program handles
# its X events in order, so once a menu asked for after some keys is shown,
# those keys have been handled.
menu_is() {
    kill -0 "$PROGRAM_PID" 2>/dev/null || fail "the program ended while its menu was awaited"
    if xdotool search --onlyvisible --name '^freeglut menu$' > /dev/null 2>&1; then
        [ "$1" = shown ]
    else
        [ "$1" = hidden ]
    fi
}
wait_menu() {
    wait_until "$START_LIMIT" "the menu was never $1" menu_is "$1"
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
