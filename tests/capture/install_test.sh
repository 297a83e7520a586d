#!/usr/bin/env bash
# cmake --install, into a prefix whose name holds a quote and a space, puts
# the ostrel command (and its other name, ostrel-show) and ostrel-capture in
# bin/, the program in libexec/ostrel/ and the show's files (whatever the
# build put in build/show/) in share/ostrel/. The command answers --help and
# --version without a display, refuses what it does not know, says in one
# line how to render a video when there is no display (a command that runs
# as printed), and otherwise starts the installed program on the display
# named. The installed capture draws from the installed show folder when
# the current folder is not a show folder, and says so.
#   $1: the build folder   $2: the project's version
set -euo pipefail
build=$(cd "$1" && pwd)
version=$2
prefix=$(mktemp -d "${TMPDIR:-/tmp}/ostrel's prefix.XXXXXX")
trap 'rm -rf "$prefix"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null
for program in bin/ostrel bin/ostrel-show bin/ostrel-capture libexec/ostrel/ostrel; do
  [ -x "$prefix/$program" ] || fail "$program is missing"
done
[ "$(readlink "$prefix/bin/ostrel-show")" = ostrel ] || fail "ostrel-show is not another name of ostrel"
[ -d "$prefix/share/ostrel" ] || fail "share/ostrel is missing"
if [ -d "$build/show" ]; then
  diff <(cd "$build/show" && find . | sort) <(cd "$prefix/share/ostrel" && find . | sort) ||
    fail "share/ostrel differs from build/show"
fi

# --help and --version answer, under either name, with no display; other
# arguments are refused rather than playing the show.
for name in ostrel ostrel-show; do
  out=$(env -u DISPLAY "$prefix/bin/$name" --version) || fail "$name --version failed"
  [ "$out" = "$name $version" ] || fail "$name --version says: $out"
  out=$(env -u DISPLAY "$prefix/bin/$name" --help) || fail "$name --help failed"
  grep -q "^Usage: $name \[-display DISPLAY\]" <<<"$out" || fail "$name --help says: $out"
  grep -qF "$prefix/share/ostrel" <<<"$out" || fail "$name --help does not name the show folder: $out"
done
for arguments in "--wat" "-display" "show.mp4"; do
  status=0
  out=$(DISPLAY=:987 "$prefix/bin/ostrel" $arguments 2>&1) || status=$?
  [ "$status" = 2 ] && [ "$(wc -l <<<"$out")" = 1 ] || fail "ostrel $arguments: status $status, said: $out"
done

# With no display: one line, and the command it prints runs as printed
# (here it asks the capture for its version rather than render a video).
for path in "$PATH" "$prefix/bin:$PATH"; do
  status=0
  out=$(env -u DISPLAY PATH="$path" "$prefix/bin/ostrel" 2>&1) || status=$?
  [ "$status" = 1 ] && [ "$(wc -l <<<"$out")" = 1 ] || fail "without a display: status $status, said: $out"
  grep -q "^ostrel: no display" <<<"$out" || fail "without a display it said: $out"
  command=${out##*run: }
  [ "${command% --video ostrel.mp4}" != "$command" ] || fail "no video command in: $out"
  said=$(cd "$prefix" && PATH="$path" eval "${command% --video ostrel.mp4} --version") ||
    fail "the printed command does not run: $command"
  [ "$said" = "ostrel-capture $version" ] || fail "the printed command ran: $said"
done

# With a display, named either way, it starts the installed program there
# (which here finds none).
out=$(env -u DISPLAY "$prefix/bin/ostrel" -display :987 2>&1) || true
grep -q "failed to open display ':987'" <<<"$out" || fail "ostrel -display :987 said: $out"
out=$(DISPLAY=:987 "$prefix/bin/ostrel" 2>&1) || true
grep -q "failed to open display ':987'" <<<"$out" || fail "ostrel with DISPLAY=:987 said: $out"

# The installed capture, started where none of the show's files are, or
# where a stray picture has the name of one of them, draws from the
# installed show folder, says so, and draws what the build's capture draws.
mkdir "$prefix/away"
cp "$prefix/share/ostrel/af.png" "$prefix/away/1.png"
for folder in "$prefix" "$prefix/away"; do
  cd "$folder"
  err=$("$prefix/bin/ostrel-capture" --frame 0.5 --size 32x24 --quiet 2>&1 >/dev/null) || fail "capture failed: $err"
  expected="ostrel-capture: reading the show from the installed show folder $prefix/share/ostrel"
  [ "$folder" = "$prefix" ] || expected+=" (the current folder holds only 1 of the show's 20 files)"
  [ "$err" = "$expected" ] || fail "the installed capture in $folder said: $err"
  [ -s at-000500ms.png ] || fail "no still from the installed capture tool"
  if [ -d "$build/show" ]; then
    (cd "$build/show" && "$build/ostrel-capture" -C . --frame 0.5 --size 32x24 --quiet --dir "$folder/reference" >/dev/null)
    cmp -s at-000500ms.png reference/at-000500ms.png || fail "the installed capture in $folder drew another picture"
  fi
done
echo "installed and started"
