#!/usr/bin/env bash
# Prints the path of a tarball of a clean Debian 12 root (bookworm, the
# minbase variant: essential and apt only), with its apt lists, for the
# package test to install into. Made once by debootstrap from Debian's
# archive and kept in /var/cache/ostrel/ (OSTREL_CACHE names another
# folder); later calls only print its path. Making it downloads about
# 40 MB and takes a few minutes. Needs root.
#   OSTREL_DEBIAN_MIRROR, OSTREL_DEBIAN_SECURITY: the archives to use
#   (default: Debian's own)
set -euo pipefail
cache=${OSTREL_CACHE:-/var/cache/ostrel}
mirror=${OSTREL_DEBIAN_MIRROR:-http://deb.debian.org/debian}
security=${OSTREL_DEBIAN_SECURITY:-http://deb.debian.org/debian-security}
tarball=$cache/bookworm-minbase.tar

if [ -s "$tarball" ]; then
    echo "$tarball"
    exit 0
fi
mkdir -p "$cache"
work=$(mktemp -d "$cache/making.XXXXXX")
trap 'rm -rf "$work"' EXIT
root=$work/root
echo "making a clean Debian 12 root with debootstrap into $tarball (once; a few minutes)" >&2
debootstrap --variant=minbase bookworm "$root" "$mirror" > "$work/debootstrap.log" 2>&1 || {
    tail -n 20 "$work/debootstrap.log" >&2
    echo "debootstrap failed: the whole log is $work/debootstrap.log" >&2
    exit 1
}
cat > "$root/etc/apt/sources.list" <<SOURCES
deb $mirror bookworm main
deb $mirror bookworm-updates main
deb $security bookworm-security main
SOURCES
cp /etc/resolv.conf "$root/etc/resolv.conf"
chroot "$root" apt-get update -qq
chroot "$root" apt-get clean
rm -f "$root/etc/resolv.conf"
# Whole or absent: written beside, renamed when complete.
tar -C "$root" -cf "$work/root.tar" .
mv "$work/root.tar" "$tarball"
echo "$tarball"
