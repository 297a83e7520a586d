#!/usr/bin/env bash
# The Debian packages end to end, in a clean Debian 12 root that the test
# makes (debootstrap, cached by tests/package/debian_root.sh):
#   - lintian --pedantic finds no error and no warning in the source and
#     binary packages (any other note is printed);
#   - apt installs the .deb there with nothing but its declared
#     dependencies (no recommends);
#   - there, as an ordinary user in the home folder: ostrel and ostrel-show
#     answer --help and --version without a display; ostrel without one says
#     in one line how to render the show to a video; ostrel-capture draws
#     from the installed show folder, says so, and draws the same still and
#     storyboard, labels and all, as the build's capture; ostrel plays the
#     whole show under Xvfb (fast-forwarded ten times) with every picture
#     and its music, and ends by itself with status 0;
#   - the manual pages render, the menu entry and metainfo validate;
#   - apt-get purge --autoremove leaves the root as it was before.
#   $1: the folder tools/package.sh built the packages in
#   $2: a build folder whose ostrel-capture and show/ draw the reference
#   pictures
# Needs root: it makes the root and changes into it. It runs in a mount
# namespace of its own, so nothing it mounts outlives it.
set -euo pipefail
if [ -z "${OSTREL_PACKAGE_TEST_NAMESPACE:-}" ]; then
    [ "$(id -u)" = 0 ] || { echo "FAIL: the package test installs into a Debian root it makes: run it as root" >&2; exit 1; }
    exec env OSTREL_PACKAGE_TEST_NAMESPACE=1 unshare --mount --propagation private bash "$0" "$@"
fi
packages=$(cd "$1" && pwd)
reference=$(cd "$2" && pwd)
tests=$(cd "$(dirname "$0")/.." && pwd)
arch=$(dpkg --print-architecture)
deb=$(ls "$packages"/ostrel_*_"$arch".deb)
changes=$(ls "$packages"/ostrel_*_"$arch".changes)
version=$(dpkg-deb -f "$deb" Version)
show_folder=/usr/share/ostrel
debs_cache=${OSTREL_CACHE:-/var/cache/ostrel}/bookworm-debs
second=$((44100 * 2 * 2))   # bytes of 16-bit stereo sound a second
speed=10                    # the show fast-forwarded this many times

scratch=$(mktemp -d /var/tmp/ostrel-package-test.XXXXXX)
root=$scratch/root
xvfb_pid=""
show_pid=""

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# What is mounted in the root goes first, so that removing the root can
# never reach into this machine's own folders.
cleanup() {
    for pid in $show_pid $xvfb_pid; do
        kill "$pid" 2>/dev/null || true
    done
    wait 2>/dev/null || true
    findmnt -rn -o TARGET | grep "^$root/" | sort -r | while read -r mounted; do
        umount "$mounted" || true
    done
    if findmnt -rn -o TARGET | grep -q "^$root/"; then
        echo "something is still mounted in $root: left $scratch" >&2
    else
        rm -rf --one-file-system "$scratch"
    fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# ---- lintian: no errors, no warnings; other notes are printed ----
lint=$(lintian --pedantic --display-info --display-experimental "$changes" 2>&1 | grep -v '^running with root privileges' || true)
[ -z "$lint" ] || printf 'lintian --pedantic says:\n%s\n' "$lint"
if grep -q '^[EW]: ' <<<"$lint"; then
    fail "lintian found errors or warnings"
fi

# ---- the clean root, with an ordinary user ----
tarball=$(bash "$tests/package/debian_root.sh")
mkdir "$root"
tar -C "$root" -xf "$tarball"
mount -t proc proc "$root/proc"
mkdir -p "$root/dev/shm"
mount -t tmpfs -o mode=1777 shm "$root/dev/shm"
cp /etc/resolv.conf "$root/etc/resolv.conf"
in_root() {
    chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive "$@"
}
in_root useradd --create-home viewer
# Runs a command as the user, in the home folder, with a login's
# environment and whatever variables come first (NAME=VALUE ...).
as_viewer() {
    chroot --userspec=viewer:viewer "$root" env -i HOME=/home/viewer USER=viewer LOGNAME=viewer \
        PATH=/usr/local/bin:/usr/bin:/bin:/usr/local/games:/usr/games LANG=C.UTF-8 \
        sh -c 'cd "$HOME" && exec env "$@"' sh "$@"
}
# Every path of the root but the file systems mounted in it, the user's
# home and the logs, caches and package lists that any apt run changes.
root_listing() {
    (cd "$root" && find . -xdev \( -path ./proc -o -path ./dev -o -path ./tmp -o -path ./run -o -path ./home \
        -o -path ./var/cache -o -path ./var/lib/apt -o -path ./var/log -o -path ./var/lib/dpkg \) -prune -o -print |
        sort)
    ls "$root/var/lib/dpkg/info" | sort
}
root_listing > "$scratch/before.txt"

# ---- install, with the dependencies' packages downloaded once ----
mkdir -p "$debs_cache"
# Linked where the cache and the root share a file system, else copied.
find "$debs_cache" -name '*.deb' -exec cp -l -t "$root/var/cache/apt/archives/" {} + 2>/dev/null ||
    find "$debs_cache" -name '*.deb' -exec cp -f -t "$root/var/cache/apt/archives/" {} +
in_root apt-get update -qq
cp "$deb" "$root/tmp/"
chmod 644 "$root/tmp/$(basename "$deb")"
in_root apt-get install -y -qq --no-install-recommends "/tmp/$(basename "$deb")" > "$scratch/install.log" 2>&1 ||
    fail "apt-get install failed: $(cat "$scratch/install.log")"
# Keep what this install used, and only that (written whole, then renamed).
find "$debs_cache" -name '*.deb' | while read -r kept; do
    [ -e "$root/var/cache/apt/archives/$(basename "$kept")" ] || rm -f "$kept"
done
find "$root/var/cache/apt/archives" -maxdepth 1 -name '*.deb' | while read -r used; do
    [ -e "$debs_cache/$(basename "$used")" ] && continue
    cp "$used" "$debs_cache/.$(basename "$used").part" && mv "$debs_cache/.$(basename "$used").part" "$debs_cache/$(basename "$used")"
done
[ "$(in_root dpkg-query -W -f='${Status}' ostrel)" = "install ok installed" ] || fail "ostrel is not installed"
if in_root dpkg-query -W -f='${Status}' ffmpeg 2>/dev/null | grep -q "ok installed"; then
    fail "ffmpeg, only recommended, was installed"
fi

# ---- without a display ----
for name in ostrel ostrel-show; do
    out=$(as_viewer "$name" --version) || fail "$name --version failed"
    [ "$out" = "$name $version" ] || fail "$name --version says: $out"
    out=$(as_viewer "$name" --help) || fail "$name --help failed"
    grep -q "^Usage: $name \[-display DISPLAY\]" <<<"$out" || fail "$name --help says: $out"
done
status=0
out=$(as_viewer ostrel 2>&1) || status=$?
[ "$status" = 1 ] && [ "$(wc -l <<<"$out")" = 1 ] || fail "ostrel without a display: status $status, said: $out"
grep -q "^ostrel: no display.* run: ostrel-capture --video ostrel.mp4$" <<<"$out" ||
    fail "ostrel without a display said: $out"

# ---- the capture from the home folder: the build's pictures, labels and all ----
pictures=(--frame 6 --storyboard board.png --to 8 --fps 10 --board-frames 4 --quiet)
as_viewer ostrel-capture "${pictures[@]}" > /dev/null 2> "$scratch/capture.err" ||
    fail "the installed capture failed: $(cat "$scratch/capture.err")"
[ "$(cat "$scratch/capture.err")" = "ostrel-capture: reading the show from the installed show folder $show_folder" ] ||
    fail "the installed capture said: $(cat "$scratch/capture.err")"
mkdir "$scratch/reference"
(cd "$scratch/reference" && "$reference/ostrel-capture" -C "$reference/show" "${pictures[@]}" > /dev/null)
for picture in at-006000ms.png board.png; do
    cmp -s "$root/home/viewer/$picture" "$scratch/reference/$picture" ||
        fail "the installed capture drew another $picture than the build's"
done

# ---- the whole show under Xvfb, fast-forwarded: every picture, the music ----
# The root reaches the server by its abstract socket; the clock-speeding
# library is a file for this run only, not a package of the root.
exec 3> "$scratch/display"
Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp > "$scratch/xvfb.log" 2>&1 &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 100); do
    [ -s "$scratch/display" ] && break
    sleep 0.1
done
[ -s "$scratch/display" ] || fail "Xvfb did not start"
cp /usr/lib/"$(dpkg-architecture -qDEB_HOST_MULTIARCH)"/faketime/libfaketime.so.1 "$root/tmp/"
as_viewer DISPLAY=":$(head -n1 "$scratch/display")" SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/home/viewer/sound.raw \
    LD_PRELOAD=/tmp/libfaketime.so.1 FAKETIME="+0 x$speed" ostrel > "$scratch/show.out" 2> "$scratch/show.err" &
show_pid=$!
# The show ends itself after 225 s of its own time: waited for, with a
# ceiling far above a busy machine's time.
for _ in $(seq 3000); do
    kill -0 "$show_pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$show_pid" 2>/dev/null && fail "the show was still playing after 300 s"
status=0
wait "$show_pid" || status=$?
show_pid=""
[ "$status" = 0 ] || fail "the installed show ended with status $status: $(cat "$scratch/show.err")"
[ ! -s "$scratch/show.err" ] || fail "the installed show said: $(cat "$scratch/show.err")"
sound=$root/home/viewer/sound.raw
size=$(stat -c %s "$sound")
# How much sound the driver writes in the faked time depends on how busy
# the machine is; without the music it is silent, however long.
[ "$size" -gt "$second" ] || fail "only $size bytes of sound for the whole show"
cmp -s -n "$size" "$sound" /dev/zero && fail "the show played in silence"
echo "the installed show played to its end with every picture and $((size / second)) s of sound"

# ---- manual pages: render without warnings, say how the show ends, and
# list every option of the command and of the capture ----
share=$root/usr/share
man_page() {
    LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$1" 2> "$scratch/man.err" | col -b
    [ ! -s "$scratch/man.err" ] || fail "man -l $1: $(cat "$scratch/man.err")"
}
man_page "$share/man/man1/ostrel.1.gz" > "$scratch/ostrel.1.txt"
man_page "$share/man/man1/ostrel-show.1.gz" | cmp -s - "$scratch/ostrel.1.txt" || fail "ostrel-show.1 is not the show's page"
grep -q "press Escape" "$scratch/ostrel.1.txt" || fail "ostrel.1 does not say how to end the show"
grep -q "$show_folder" "$scratch/ostrel.1.txt" || fail "ostrel.1 does not name the show folder"
for option in $(as_viewer ostrel --help | sed -n 's/^  \(-[a-z-]*\).*/\1/p'); do
    grep -q -- "$option" "$scratch/ostrel.1.txt" || fail "ostrel.1 does not describe $option"
done
man_page "$share/man/man1/ostrel-capture.1.gz" > "$scratch/capture.1.txt"
for option in $(as_viewer ostrel-capture --help | grep -o -- '--[a-z][a-z-]*' | sort -u); do
    grep -q -- "$option" "$scratch/capture.1.txt" || fail "ostrel-capture.1 does not describe $option"
done

# ---- menu entry, icon and metainfo ----
desktop=$(ls "$share"/applications/*.desktop)
metainfo=$(ls "$share"/metainfo/*.metainfo.xml)
desktop-file-validate "$desktop" || fail "desktop-file-validate $desktop"
[ "$(sed -n 's/^Exec=//p' "$desktop")" = ostrel ] || fail "the menu entry does not run ostrel"
appstreamcli validate --no-net "$metainfo" > "$scratch/appstream.txt" 2>&1 ||
    fail "appstreamcli validate: $(cat "$scratch/appstream.txt")"
icon=$(sed -n 's/^Icon=//p' "$desktop")
for size in 16 32 48 256; do
    file "$share/icons/hicolor/${size}x${size}/apps/$icon.png" | grep -q "PNG image data, $size x $size," ||
        fail "no ${size}x${size} icon named $icon"
done

# ---- purge: the root is as it was ----
in_root apt-get purge -y -qq --autoremove ostrel > "$scratch/purge.log" 2>&1 ||
    fail "apt-get purge failed: $(cat "$scratch/purge.log")"
root_listing > "$scratch/after.txt"
diff "$scratch/before.txt" "$scratch/after.txt" > "$scratch/left.txt" || fail "the purge left the root changed: $(cat "$scratch/left.txt")"
echo "package installed into a clean Debian 12 root, used there as an ordinary user and purged, leaving nothing"
