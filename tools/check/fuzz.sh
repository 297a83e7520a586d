#!/usr/bin/env bash
# Runs the texture fuzzer of a sanitizer build for a bounded time, starting
# from the committed corpus (tests/fuzz/corpus, left as it is: what the run
# finds goes to a folder of its own). A crash, a sanitizer report, a leak
# or an input slower than 10 s fails the run and leaves the input behind.
#   fuzz.sh BUILD_DIR [SECONDS [FOLDER_TO_KEEP_FINDINGS]]
set -euo pipefail
build=$1
seconds=${2:-60}
project=$(cd "$(dirname "$0")/../.." && pwd)
findings=${3:-$(mktemp -d)}
mkdir -p "$findings/corpus"
echo "fuzz: $build/tests/texture_fuzzer for $seconds s; new inputs and any crash go to $findings"
status=0
# -timeout: the costliest input the texture library takes (2048 x 2048
# texels, decoded, mipmapped, uploaded) needs 70 ms of CPU sanitized, up to
# 1.2 s of wall time beside a load of 25; slower than 10 s is a fault.
ASAN_OPTIONS=detect_leaks=1 "$build/tests/texture_fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 \
    -print_final_stats=1 -artifact_prefix="$findings/" "$findings/corpus" "$project/tests/fuzz/corpus" \
    > "$findings/fuzz.log" 2>&1 || status=$?
grep -E 'INITED|DONE|stat::number_of_executed_units|stat::average_exec_per_sec|stat::peak_rss_mb|ERROR|SUMMARY|Test unit written' \
    "$findings/fuzz.log" || true
if [ "$status" != 0 ]; then
    echo "fuzz: FAILED with status $status; the log and the input are in $findings"
    exit 1
fi
echo "fuzz: no crash, no report"
