#!/usr/bin/env bash
# The Debian packages build reproducibly: tools/package.sh run again from
# the same source, in another folder (other name, other depth), a year
# later by the clock (libfaketime), in another time zone and locale and
# with another umask, gives byte-identical .deb files to the first build.
# What differs, if anything, is shown by diffoscope.
#   $1: the folder of the first build (tools/package.sh FOLDER)
set -euo pipefail
first=$(cd "$1" && pwd)
project=$(cd "$(dirname "$0")/../.." && pwd)
scratch=$(mktemp -d /var/tmp/ostrel-rebuild.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
again=$scratch/elsewhere/deeper/again

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

libfaketime=/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/faketime/libfaketime.so.1
(
    umask 0002
    # Another locale than the first build's, of those every machine has.
    if [ "${LC_ALL:-${LANG:-C}}" = C.UTF-8 ]; then locale=C; else locale=C.UTF-8; fi
    export TZ=Pacific/Kiritimati LC_ALL=$locale LANG=$locale
    LD_PRELOAD=$libfaketime FAKETIME="+365d" bash "$project/tools/package.sh" "$again" > "$scratch/again.log" 2>&1
) || fail "the second build failed: $(tail -n 20 "$scratch/again.log")"

mapfile -t debs < <(cd "$first" && ls ./*.deb)
[ "${#debs[@]}" -gt 0 ] || fail "no .deb in $first"
differ=()
for deb in "${debs[@]}"; do
    [ -e "$again/$deb" ] || fail "the second build made no $deb"
    cmp -s "$first/$deb" "$again/$deb" || differ+=("$deb")
done
if [ "${#differ[@]}" -gt 0 ]; then
    for deb in "${differ[@]}"; do
        if command -v diffoscope >/dev/null; then
            diffoscope --text - "$first/$deb" "$again/$deb" | head -n 200 >&2 || true
        fi
    done
    fail "built twice, these differ: ${differ[*]}"
fi
(cd "$first" && sha256sum "${debs[@]}")
echo "built twice, in $first and $again, a year apart by the clock: the same bytes"
