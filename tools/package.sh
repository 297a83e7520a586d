#!/usr/bin/env bash
# Builds the Debian package of ostrel: the program, ostrel-show and
# ostrel-capture, the show's images and music in /usr/share/ostrel, the menu
# entry, icon, metainfo, manual pages and licence. Built with Debian's own
# compiler and hardening flags into a build folder of its own (build-package,
# or the folder named first), and packed by CPack; prints the .deb's path
# last. Install it with: sudo apt-get install ./build-package/ostrel_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-package}

OSTREL_PACKAGE_TOOLS=1 bash tools/install-deps.sh

# Debian's flags for a package (optimised, fortified, full RELRO); CMake
# reads CFLAGS, CXXFLAGS and LDFLAGS but not CPPFLAGS, so those join the
# compiler's flags.
eval "$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)"
export CFLAGS="$CFLAGS $CPPFLAGS" CXXFLAGS="$CXXFLAGS $CPPFLAGS"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=None -DCMAKE_INSTALL_PREFIX=/usr \
    -DOSTREL_TESTS=OFF -DOSTREL_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc)"

# A fresh pack each time: no stale package is left to be mistaken for this one.
rm -f "$build"/ostrel_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/ostrel_*.deb)
echo "built $deb"
