#!/usr/bin/env bash
# Builds the show as a web page into build-web/ and serves it on 127.0.0.1.
#   bash tools/web.sh               build, then serve (the address is printed)
#   bash tools/web.sh --build-only  build only (scripts and CI)
#   OSTREL_WEB_PORT=8000            the port to serve on (default 8080)
# The site is build-web/ less its cache/ folder: to put the show on any
# static web server, copy these files (any MIME types will do):
#   index.html page.js ostrel.js ostrel.wasm *.png 0409.ogg
# build-web/ostrel-one-file.html holds all of them inside one page, which
# also plays when opened straight from the disk (a double-click).
# cache/ holds the builds behind the site: zlib and libpng for WebAssembly
# from Debian's sources, the native tool that makes the show's images and
# music, and the wasm build.
set -euo pipefail
cd "$(dirname "$0")/.."
project=$PWD
site=$project/build-web
cache=$site/cache
jobs=$(nproc)

build_only=0
for arg in "$@"; do
  case $arg in
    --build-only) build_only=1 ;;
    -h|--help) sed -n '2,13p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "web.sh: unknown option $arg (try --help)" >&2; exit 2 ;;
  esac
done

OSTREL_WEB_TOOLS=1 bash tools/install-deps.sh

# Debian's emcc runs under the system node, which does not look in Debian's
# own module folder for acorn.
export NODE_PATH=/usr/share/nodejs
# Emscripten keeps its cache of system libraries per user; a fresh machine
# builds it once (about a minute).
mkdir -p "$cache"

# ---- zlib and libpng for WebAssembly, from Debian's source packages ----
# Emscripten's own ports of them download from the internet. Debian's
# sources come from the archive this machine already uses, through an apt
# configuration of our own that leaves the system's lists alone.
deps=$cache/deps
if [ ! -f "$deps/lib/libpng16.a" ] || [ ! -f "$deps/lib/libz.a" ]; then
  apt_dir=$cache/apt
  mkdir -p "$apt_dir/lists/partial" "$apt_dir/archives/partial" "$apt_dir/src"
  archive=$(apt-get indextargets --format '$(REPO_URI)' 'Created-By: Packages' 2>/dev/null |
            grep -v -e security -e updates | head -n 1)
  archive=${archive:-http://deb.debian.org/debian/}
  echo "deb-src ${archive%/} bookworm main" > "$apt_dir/sources.list"
  apt_opts=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o Dir::Etc::SourceParts=/dev/null
            -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache::Archives=$apt_dir/archives"
            -o Debug::NoLocking=1)
  apt-get "${apt_opts[@]}" update -qq
  rm -rf "$apt_dir/src"/*
  (cd "$apt_dir/src" && apt-get "${apt_opts[@]}" source -qq zlib libpng1.6 >/dev/null 2>&1)
  zlib_src=$(find "$apt_dir/src" -maxdepth 1 -type d -name 'zlib-*' | head -n 1)
  png_src=$(find "$apt_dir/src" -maxdepth 1 -type d -name 'libpng1.6-*' | head -n 1)
  [ -n "$zlib_src" ] && [ -n "$png_src" ] || { echo "web.sh: could not fetch the zlib and libpng sources" >&2; exit 1; }
  rm -rf "$deps.tmp" && mkdir -p "$deps.tmp"
  # Their own build files want what Debian's sources leave out or look for
  # zlib on the build machine: the few C files are compiled directly.
  mkdir -p "$deps.tmp/lib" "$deps.tmp/include" "$cache/zlib-build" "$cache/png-build"
  rm -f "$cache/zlib-build"/*.o "$cache/png-build"/*.o
  for c in adler32 compress crc32 deflate infback inffast inflate inftrees trees uncompr zutil; do
    emcc -O2 -DHAVE_UNISTD_H -DHAVE_STDARG_H -c "$zlib_src/$c.c" -o "$cache/zlib-build/$c.o"
  done
  emar rcs "$deps.tmp/lib/libz.a" "$cache/zlib-build"/*.o
  cp "$zlib_src/zlib.h" "$zlib_src/zconf.h" "$deps.tmp/include/"
  cp "$png_src/scripts/pnglibconf.h.prebuilt" "$deps.tmp/include/pnglibconf.h"
  cp "$png_src/png.h" "$png_src/pngconf.h" "$deps.tmp/include/"
  for c in png pngerror pngget pngmem pngpread pngread pngrio pngrtran pngrutil pngset pngtrans \
           pngwio pngwrite pngwtran pngwutil; do
    emcc -O2 -I"$deps.tmp/include" -c "$png_src/$c.c" -o "$cache/png-build/$c.o"
  done
  emar rcs "$deps.tmp/lib/libpng16.a" "$cache/png-build"/*.o
  rm -rf "$deps" && mv "$deps.tmp" "$deps"
fi
echo "web.sh: zlib and libpng for WebAssembly in $deps"

# ---- the show's images and music, made by the native tool ----
cmake -S . -B "$cache/native" -DCMAKE_BUILD_TYPE=Release -DOSTREL_TESTS=OFF -DOSTREL_BENCH=OFF >/dev/null
cmake --build "$cache/native" -j "$jobs" --target show_assets >/dev/null

# ---- the page's program, for WebAssembly and WebGL 2 ----
emcmake cmake -S hosts/web -B "$cache/wasm" -DOSTREL_WEB_DEPS="$deps" \
    -DOSTREL_WERROR="${OSTREL_WEB_WERROR:-OFF}" >/dev/null
cmake --build "$cache/wasm" -j "$jobs"

# ---- the site: each file written whole under a temporary name, then renamed ----
place() {   # place SOURCE NAME
  cp "$1" "$site/.$2.tmp"
  mv "$site/.$2.tmp" "$site/$2"
}
place hosts/web/page.js page.js
place "$cache/wasm/ostrel.js" ostrel.js
place "$cache/wasm/ostrel.wasm" ostrel.wasm
# The images and music the show's table names, as the native build made them.
fetched=(ostrel.wasm ostrel.js)
for file in "$cache/native/show"/*.png "$cache/native/show"/*.ogg; do
  place "$file" "$(basename "$file")"
  fetched+=("$(basename "$file")")
done
rm -f "$site/show-files.json"   # written by earlier versions

# The page learns the files it fetches, and their sizes, from itself: it
# tells the viewer how much has arrived. index.html comes last, so it never
# names a file that is not there yet.
list=""
for name in "${fetched[@]}"; do
  list+="\"$name\": $(stat -c %s "$site/$name"), "
done
list="{${list%, }}"
files_tag='<script id="site-files" type="application/json">'
sed "s|${files_tag}{}</script>|${files_tag}${list}</script>|" hosts/web/index.html > "$site/.index.html.tmp"
grep -qF "${files_tag}{\"" "$site/.index.html.tmp" || { echo "web.sh: index.html has no list of files to fill" >&2; exit 1; }
mv "$site/.index.html.tmp" "$site/index.html"

# The one-file page: the same page with page.js and every file it fetches
# inside (base64), for a browser that opens it from the disk, where a page
# may not read the files beside it.
{
  sed '/<script src="page.js"><\/script>/,$d' "$site/index.html"
  echo '<script>'
  echo 'window.ostrelInlined = {'
  for name in "${fetched[@]}"; do
    printf '"%s": "' "$name"
    base64 -w 0 "$site/$name"
    printf '",\n'
  done
  echo '};'
  echo '</script>'
  echo '<script>'
  cat hosts/web/page.js
  echo '</script>'
  echo '</body>'
  echo '</html>'
} > "$site/.ostrel-one-file.html.tmp"
mv "$site/.ostrel-one-file.html.tmp" "$site/ostrel-one-file.html"
echo "web.sh: the page is in $site"

[ "$build_only" = 1 ] && exit 0
# Says so and stops when the port is taken, rather than a traceback after
# claiming to serve.
port=${OSTREL_WEB_PORT:-8080}
exec python3 - "$port" "$site" <<'EOF'
import functools
import http.server
import sys

port, site = int(sys.argv[1]), sys.argv[2]
handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory=site)
try:
    server = http.server.ThreadingHTTPServer(("127.0.0.1", port), handler)
except OSError as e:
    sys.exit("web.sh: cannot serve on port %d: %s (set OSTREL_WEB_PORT to another port)" % (port, e.strerror))
print("web.sh: serving the show at http://127.0.0.1:%d/  (Ctrl-C stops)" % port, flush=True)
try:
    server.serve_forever()
except KeyboardInterrupt:
    print()
EOF
