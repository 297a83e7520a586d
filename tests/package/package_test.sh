#!/usr/bin/env bash
# The Debian package end to end: lintian finds no errors; installed, it
# draws the same still as the build from anywhere, plays from its menu
# entry's command under Xvfb until Escape, renders its manual pages and
# passes the menu-entry and metainfo validators; removed, nothing of it is
# left.
#   $1: the .deb   $2: a build folder whose ostrel-capture and show/ draw the
#   reference still
#
# It installs into this machine only as root, when no ostrel is installed
# and none of the package's files exist here (nothing of the user's can be
# overwritten or removed), and when apt would install nothing else; always
# removing it again on the way out, failed or not. Otherwise it installs
# into a throwaway root with dpkg --root, which any user may do.
set -euo pipefail
deb=$(readlink -f "$1")
reference=$(readlink -f "$2")
tests=$(cd "$(dirname "$0")/.." && pwd)
package=ostrel
scratch=$(mktemp -d)
chmod 755 "$scratch"   # apt reads the .deb as its own user
root=""                # the throwaway root; empty when installed into this machine
installed=0

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

remove_package() {
    if [ "$installed" = 1 ]; then
        installed=0
        dpkg ${root:+--root="$root" --log="$scratch/dpkg.log" --force-not-root} --purge "$package" >/dev/null ||
            echo "could not remove the package: run dpkg --purge $package" >&2
    fi
}
trap 'remove_package; rm -rf "$scratch"' EXIT
trap 'exit 130' INT TERM

# ---- lintian: no errors; warnings and notes are printed ----
lint=$(lintian --info "$deb" 2>&1 | grep -v '^running with root privileges' || true)
[ -z "$lint" ] || printf 'lintian says:\n%s\n' "$lint"
grep -q '^E: ' <<<"$lint" && fail "lintian found errors"

# ---- install ----
cp "$deb" "$scratch/"
deb="$scratch/$(basename "$deb")"
chmod 644 "$deb"
mapfile -t entries < <(dpkg-deb -c "$deb" | awk '{ print substr($6, 2) }' | sed 's,/$,,')
files_here() {
    local path
    for path in "${entries[@]}"; do
        [ -n "$path" ] && { [ -e "$root$path" ] || [ -L "$root$path" ]; } && [ ! -d "$root$path" ] && echo "$root$path"
    done
    return 0
}
# Directories that are there before the install stay; the package's own go.
mapfile -t dirs_before < <(for path in "${entries[@]}"; do [ -d "$path" ] && echo "$path"; done)

# One test at a time installs into the machine; held until this one ends.
take_machine() {
    exec 9> /run/lock/ostrel-package-test.lock && flock -n 9
}

why_not_here=""
if [ "$(id -u)" != 0 ]; then
    why_not_here="not root"
elif ! take_machine; then
    why_not_here="another package test is running"
elif [ -n "$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -v not-installed)" ]; then
    why_not_here="dpkg knows $package here already"
elif [ -n "$(files_here)" ]; then
    why_not_here="files of the package exist here already: $(files_here | head -n 3 | tr '\n' ' ')"
elif grep -qs '^path-exclude' /etc/dpkg/dpkg.cfg /etc/dpkg/dpkg.cfg.d/*; then
    why_not_here="dpkg leaves some paths out here (path-exclude)"
elif ! plan=$(apt-get install --simulate --no-install-recommends "$deb" 2>&1); then
    fail "apt cannot install the package: $plan"
elif [ "$(grep '^Inst ' <<<"$plan" | awk '{ print $2 }')" != "$package" ]; then
    why_not_here="apt would install more than the package: $(grep '^Inst ' <<<"$plan" | awk '{ print $2 }' | tr '\n' ' ')"
fi

if [ -z "$why_not_here" ]; then
    echo "installing $package into this machine (removed again at the end)"
    installed=1
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$deb" > "$scratch/apt.log" 2>&1 ||
        fail "apt-get install failed: $(cat "$scratch/apt.log")"
else
    echo "installing $package into a throwaway root ($why_not_here)"
    root="$scratch/root"
    mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
    : > "$root/var/lib/dpkg/status"
    installed=1
    # The libraries it needs are this machine's, not the throwaway root's.
    # Every path, even where this machine's dpkg leaves manual pages out.
    dpkg --root="$root" --log="$scratch/dpkg.log" --force-not-root --force-depends --path-include='*' \
        -i "$deb" >/dev/null 2>&1 ||
        fail "dpkg --root -i failed"
fi
bin="$root/usr/bin"
share="$root/usr/share"
[ "$(files_here | wc -l)" = "$(dpkg-deb -c "$deb" | grep -vc '^d')" ] || fail "not every file of the package is installed"

# ---- the installed programs, run from / ----
[ "$("$bin/ostrel-capture" --version)" = "ostrel-capture $(dpkg-deb -f "$deb" Version)" ] || fail "ostrel-capture --version"
[ "$("$bin/ostrel-show" --version)" = "ostrel-show $(dpkg-deb -f "$deb" Version)" ] || fail "ostrel-show --version"

# With nothing of the show in /, the capture draws from the installed
# folder: the same still, byte for byte, as the build's capture.
(cd / && "$bin/ostrel-capture" --frame 6 --dir "$scratch/installed" --quiet > /dev/null 2> "$scratch/capture.err") ||
    fail "the installed capture failed: $(cat "$scratch/capture.err")"
[ ! -s "$scratch/capture.err" ] || fail "the installed capture said: $(cat "$scratch/capture.err")"
"$reference/ostrel-capture" -C "$reference/show" --frame 6 --dir "$scratch/reference" --quiet > /dev/null
cmp -s "$scratch/installed/at-006000ms.png" "$scratch/reference/at-006000ms.png" ||
    fail "the installed capture drew a different still at 0:06 than the build's"

# ---- manual pages: render without warnings, say how the show ends, and
# list every option the capture knows ----
man_page() {
    LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$1" 2> "$scratch/man.err" | col -b
    [ ! -s "$scratch/man.err" ] || fail "man -l $1: $(cat "$scratch/man.err")"
}
man_page "$share/man/man6/ostrel.6.gz" > "$scratch/ostrel.6.txt"
man_page "$share/man/man6/ostrel-show.6.gz" | cmp -s - "$scratch/ostrel.6.txt" || fail "ostrel-show.6 is not the show's page"
grep -q "press Escape" "$scratch/ostrel.6.txt" || fail "ostrel.6 does not say how to end the show"
grep -q "$share/ostrel" "$scratch/ostrel.6.txt" || grep -q "/usr/share/ostrel" "$scratch/ostrel.6.txt" ||
    fail "ostrel.6 does not name the show folder"
man_page "$share/man/man1/ostrel-capture.1.gz" > "$scratch/capture.1.txt"
for option in $("$bin/ostrel-capture" --help | grep -o -- '--[a-z][a-z-]*' | sort -u); do
    grep -q -- "$option" "$scratch/capture.1.txt" || fail "ostrel-capture.1 does not describe $option"
done

# ---- menu entry, icon and metainfo ----
desktop=$root$(printf '%s\n' "${entries[@]}" | grep '^/usr/share/applications/.*\.desktop$')
metainfo=$root$(printf '%s\n' "${entries[@]}" | grep '^/usr/share/metainfo/.*\.metainfo\.xml$')
desktop-file-validate "$desktop" || fail "desktop-file-validate $desktop"
appstreamcli validate --no-net "$metainfo" > "$scratch/appstream.txt" 2>&1 ||
    fail "appstreamcli validate: $(cat "$scratch/appstream.txt")"
icon=$(sed -n 's/^Icon=//p' "$desktop")
for size in 16 32 48 256; do
    file "$share/icons/hicolor/${size}x${size}/apps/$icon.png" | grep -q "PNG image data, $size x $size," ||
        fail "no ${size}x${size} icon named $icon"
done

# ---- the menu's command plays the show under Xvfb until Escape ----
command=$(sed -n 's/^Exec=//p' "$desktop")
source "$tests/e2e/lib.sh" "$bin/ostrel" /dev/null "$reference/show"
trap 'cleanup; remove_package; rm -rf "$scratch"' EXIT
start_xvfb 1024x768
(cd / && PATH="$bin:$PATH" SDL_AUDIODRIVER=dummy exec $command > "$WORK/stdout" 2> "$WORK/stderr") &
PROGRAM_PID=$!
PROGRAM_PIDS+=("$PROGRAM_PID")
wait_window
wait_full_screen
xdotool key Escape
wait_program "$END_LIMIT"
[ "$STATUS" = 0 ] || fail "Escape ended the installed show with status $STATUS: $(cat "$WORK/stderr")"
[ ! -s "$WORK/stderr" ] || fail "the installed show said: $(cat "$WORK/stderr")"

# ---- remove: nothing of it is left ----
remove_package
left=$(files_here)
[ -z "$left" ] || fail "left behind: $left"
if [ -n "$root" ]; then
    left=$(find "$root" -mindepth 1 -not -path "$root/var" -not -path "$root/var/*")
    [ -z "$left" ] || fail "left behind: $left"
else
    for path in "${entries[@]}"; do
        if [ -n "$path" ] && [ -d "$path" ] && ! printf '%s\n' "${dirs_before[@]}" | grep -qxF "$path"; then
            fail "left behind: the folder $path"
        fi
    done
fi
echo "package built, installed, used and removed cleanly"
