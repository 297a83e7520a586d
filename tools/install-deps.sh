#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing ostrel
# need, and only those missing. Quick when everything is present.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  freeglut3-dev libglu1-mesa-dev libegl-dev libgl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri
  libpng-dev libsdl2-mixer-dev libvorbis-dev libogg-dev libfreetype-dev fonts-dejavu-core
  libgtest-dev
  xvfb xauth xdotool x11-utils faketime libfaketime ffmpeg
)
packages+=(libssl-dev)   # SHA-256 for the capture's part manifests
[ "${OSTREL_TEST_TOOLS:-0}" = 1 ] && packages+=(slurmctld slurmd slurm-client munge parallel)   # the render farm tests
# Building the Debian package (tools/package.sh): dpkg-shlibdeps finds the
# package's dependencies from its binaries.
if [ "${OSTREL_PACKAGE_TOOLS:-0}" = 1 ] || [ "${OSTREL_TEST_TOOLS:-0}" = 1 ]; then
  packages+=(dpkg-dev file)
fi
# Checking the package: lintian, the menu entry and metainfo validators, and
# man to render the manual pages.
if [ "${OSTREL_TEST_TOOLS:-0}" = 1 ]; then
  packages+=(clang libclang-rt-14-dev valgrind lintian desktop-file-utils appstream man-db)
fi
if [ "${OSTREL_BENCH_TOOLS:-0}" = 1 ]; then
  packages+=(valgrind gnuplot-nox procps)
fi
# The web page: emscripten, the sources of zlib and libpng (apt-get source
# unpacks with dpkg-dev), and headless Chromium driven from Python.
if [ "${OSTREL_WEB_TOOLS:-0}" = 1 ]; then
  packages+=(emscripten chromium python3-websocket dpkg-dev xz-utils)
fi

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [ "$status" = "install ok installed" ] || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=""
  [ "$(id -u)" = 0 ] || sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
