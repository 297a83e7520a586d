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
[ "${OSTREL_TEST_TOOLS:-0}" = 1 ] && packages+=(slurmctld slurmd slurm-client munge parallel)   # the render farm tests
# Building the Debian package (tools/package.sh): dpkg-buildpackage with
# debhelper.
if [ "${OSTREL_PACKAGE_TOOLS:-0}" = 1 ] || [ "${OSTREL_TEST_TOOLS:-0}" = 1 ]; then
  packages+=(dpkg-dev debhelper file)
fi
# Checking the package: lintian, the menu entry and metainfo validators,
# man to render the manual pages, debootstrap for the clean Debian root it
# is installed into, and diffoscope to show what differs between two builds.
if [ "${OSTREL_TEST_TOOLS:-0}" = 1 ]; then
  packages+=(clang libclang-rt-14-dev valgrind lintian desktop-file-utils appstream man-db debootstrap diffoscope-minimal)
fi
if [ "${OSTREL_BENCH_TOOLS:-0}" = 1 ]; then
  packages+=(valgrind gnuplot-nox procps)
fi
# The web page's tests and benchmark: the browsers the page is checked in,
# headless Chromium (on llvmpipe and SwiftShader) and Firefox ESR under Xvfb,
# driven from Python.
if [ "${OSTREL_TEST_TOOLS:-0}" = 1 ] || [ "${OSTREL_BENCH_TOOLS:-0}" = 1 ]; then
  packages+=(chromium firefox-esr python3-websocket)
fi
# Building the web page: emscripten, and the sources of zlib and libpng
# (apt-get source unpacks with dpkg-dev).
if [ "${OSTREL_WEB_TOOLS:-0}" = 1 ]; then
  packages+=(emscripten dpkg-dev xz-utils)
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
  # A line per step; on a terminal apt's own progress too (it takes
  # minutes on a fresh machine), elsewhere only what goes wrong.
  if [ -t 1 ]; then
    quiet=()
    noise=/dev/stdout
  else
    quiet=(-qq)
    noise=/dev/null
  fi
  echo "  updating the package lists"
  apt_get=(bash "$(dirname "$0")/apt-get-waiting.sh")
  $sudo_cmd "${apt_get[@]}" update "${quiet[@]}"
  echo "  downloading and installing ${#missing[@]} packages and what they need"
  # (env, not a variable before sudo, which would reset it.)
  $sudo_cmd env DEBIAN_FRONTEND=noninteractive "${apt_get[@]}" install -y "${quiet[@]}" --no-install-recommends \
    "${missing[@]}" >"$noise"
  echo "  installed"
fi
