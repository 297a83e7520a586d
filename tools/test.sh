#!/usr/bin/env bash
# Sets up, builds with warnings as errors and runs every test, in six
# stages; any failure stops the script with a non-zero status.
#   1. the build and every test (unit, scene, start-up, capture, end to end)
#   2. an AddressSanitizer + UndefinedBehaviorSanitizer build (clang): every
#      test again, then a whole show drawn by ostrel-capture at 5 fps
#   3. the real program under valgrind's memcheck for a whole show
#   4. the texture fuzzer for a bounded time (OSTREL_FUZZ_SECONDS, 60)
#   5. the Debian packages (tools/package.sh, dpkg-buildpackage): lintian
#      --pedantic; installed into a clean Debian 12 root (debootstrap, made
#      once and kept in /var/cache/ostrel/) and used there as an ordinary
#      user (the commands' --help and --version, a still and a storyboard
#      against stage 1's, the whole show under Xvfb with its pictures and
#      music), then purged, leaving nothing; and built a second time
#      elsewhere, a year later by the clock, to the same bytes
#   6. the web page built with emscripten, checked in three browsers
#      (Chromium on llvmpipe and on SwiftShader, Firefox under Xvfb)
#      against the native capture of stage 1, then the faults a viewer
#      meets (music against the clock, slow link, disk, parameters, missing
#      files, web.sh's help and busy port)
set -euo pipefail
cd "$(dirname "$0")/.."
project=$PWD
jobs=$(nproc)

stage_started=0
stage() {
    stage_started=$SECONDS
    echo
    echo "=== stage $1: $2"
}
stage_done() {
    echo "=== stage $1 passed in $((SECONDS - stage_started)) s"
}

OSTREL_TEST_TOOLS=1 bash tools/install-deps.sh

stage 1/6 "build with warnings as errors, then every test"
cmake -S . -B build-test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOSTREL_WERROR=ON >/dev/null
cmake --build build-test -j "$jobs"
ctest --test-dir build-test --output-on-failure -j "$jobs"
stage_done 1/6

stage 2/6 "AddressSanitizer + UndefinedBehaviorSanitizer build (clang): every test, then a whole show in ostrel-capture"
# Any report ends the process with a failure. Leaks are valgrind's to find
# (stage 3): the GL driver is unloaded before LeakSanitizer looks, which
# leaves its own allocations without a name to tell them from ours.
# The allocator's timed release of memory to the system stays off: it reads
# the monotonic clock while holding its lock, and under libfaketime (the
# fast-forwarded shows) that first read makes faketime look up its symbols,
# which allocates: the program then waits on its own lock before the window
# opens.
export ASAN_OPTIONS=detect_leaks=0:check_initialization_order=1:strict_string_checks=1:allocator_release_to_os_interval_ms=-1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
CC=clang CXX=clang++ cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOSTREL_WERROR=ON \
    -DOSTREL_SANITIZE=ON >/dev/null
cmake --build build-asan -j "$jobs"
# No test is run twice: a failure here is a failure, with what the show said.
ctest --test-dir build-asan --output-on-failure -j "$jobs"
bash tools/check/sanitized_capture.sh build-asan
stage_done 2/6

stage 3/6 "the program under valgrind memcheck for a whole show"
bash tests/valgrind/show_under_valgrind.sh build-test/ostrel build-test/tests/libdisplay_log.so \
    build-test/show build-test/tests/make_odd_file "$project/build-test/valgrind.log"
stage_done 3/6

stage 4/6 "fuzzing the texture library for ${OSTREL_FUZZ_SECONDS:-60} s"
bash tools/check/fuzz.sh build-asan "${OSTREL_FUZZ_SECONDS:-60}"
stage_done 4/6

stage 5/6 "the Debian packages: built, checked by lintian, installed into a clean Debian 12 root, used, purged; built again to the same bytes"
bash tools/package.sh build-package
bash tests/package/package_test.sh build-package build-test
bash tests/package/reproducible_test.sh build-package
stage_done 5/6

stage 6/6 "the web page: built with emscripten, then checked in Chromium (llvmpipe, SwiftShader) and Firefox"
OSTREL_WEB_WERROR=ON bash tools/web.sh --build-only
/usr/bin/python3 tests/web/page_test.py build-web build-test/ostrel-capture build-test/show
/usr/bin/python3 tests/web/viewer_test.py build-web
stage_done 6/6
