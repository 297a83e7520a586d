#!/usr/bin/env bash
# cmake --install puts the program, the capture tool and ostrel-show in bin/
# and the show's files (whatever the build put in build/show/) in
# share/ostrel/; ostrel-show starts the installed program from there.
#   $1: the build folder   $2: the project's version
set -euo pipefail
build=$1
version=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null
for program in ostrel ostrel-capture ostrel-show; do
  [ -x "$prefix/bin/$program" ] || { echo "bin/$program is missing"; exit 1; }
done
[ -d "$prefix/share/ostrel" ] || { echo "share/ostrel is missing"; exit 1; }
if [ -d "$build/show" ]; then
  diff <(cd "$build/show" && find . | sort) <(cd "$prefix/share/ostrel" && find . | sort) ||
    { echo "share/ostrel differs from build/show"; exit 1; }
fi

out=$("$prefix/bin/ostrel-show" --version)
[ "$out" = "ostrel-show $version" ] || { echo "ostrel-show --version says: $out"; exit 1; }

# With no display it says how to get the show as a video, naming the folder.
if out=$(env -u DISPLAY "$prefix/bin/ostrel-show" 2>&1); then
  echo "ostrel-show succeeded without a display"; exit 1
fi
grep -qF -- "--show-dir '$prefix/share/ostrel'" <<<"$out" || { echo "unexpected: $out"; exit 1; }

# With a display it runs the installed program (which here finds none).
out=$(DISPLAY=:987 "$prefix/bin/ostrel-show" 2>&1) || true
grep -q "failed to open display ':987'" <<<"$out" || { echo "unexpected: $out"; exit 1; }

# The installed capture tool, started where none of the show's files are,
# draws from the installed show folder by itself.
cd "$prefix"
out=$("$prefix/bin/ostrel-capture" --frame 0.5 --size 32x24 --quiet 2>&1) || { echo "capture failed: $out"; exit 1; }
[ -s "$prefix/at-000500ms.png" ] || { echo "no still from the installed capture tool"; exit 1; }
if [ -d "$build/show" ] && grep -q "could not load image" <<<"$out"; then
  echo "the installed capture tool missed the installed images: $out"; exit 1
fi
echo "installed and started"
