#!/usr/bin/env bash
# The Slurm recipe as the README gives it, on a one-node cluster of its own:
# munged, slurmctld and slurmd started here with their own key, socket,
# ports and state in a temporary folder, each stopped by its process id at
# the end. A job array draws three parts of a short lossless range and a
# dependent job joins them; the joined frames must equal those of one
# process (--jobs 1), frame by frame.
#   farm_slurm_test.sh BUILD_DIR SOURCE_DIR
# Exits 77 (skipped) when not root or Slurm and MUNGE are not installed.
set -euo pipefail
build=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)
skip() { echo "SKIP: $*"; exit 77; }
[ "$(id -u)" = 0 ] || skip "starting munged, slurmctld and slurmd here needs root"
for tool in munged mungekey slurmctld slurmd sinfo sbatch squeue ffmpeg; do
    command -v "$tool" >/dev/null || skip "no $tool: install munge, slurmctld, slurmd and slurm-client"
done

work=$(mktemp -d "${TMPDIR:-/tmp}/ostrel-slurm-XXXXXX")
daemons=()
stop_daemons() {
    local pid
    for pid in "${daemons[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    for pid in "${daemons[@]}"; do
        wait "$pid" 2>/dev/null || true
    done
}
fail() {
    echo "FAIL: $*"
    for log in "$work"/*.log "$work"/*.out "$work"/run/*.log; do
        [ -f "$log" ] && { echo "--- $log"; tail -n 20 "$log"; }
    done
    exit 1
}
trap 'stop_daemons; rm -rf "$work"' EXIT

# Two ports no one listens on, from the system.
read -r ctld_port d_port < <(/usr/bin/python3 -c '
import socket
s = [socket.socket() for _ in range(2)]
for x in s: x.bind(("127.0.0.1", 0))
print(*(x.getsockname()[1] for x in s))')

mungekey --create --keyfile="$work/munge.key" >/dev/null
munged --foreground --force --key-file="$work/munge.key" --socket="$work/munge.socket" \
    --pid-file="$work/munged.pid" --log-file="$work/munged.log" --seed-file="$work/munged.seed" \
    >"$work/munged.out" 2>&1 &
daemons+=($!)

conf=$work/slurm.conf
cat >"$conf" <<CONF
ClusterName=ostreltest
SlurmctldHost=localhost
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
AuthInfo=socket=$work/munge.socket
CredType=cred/munge
StateSaveLocation=$work/state
SlurmdSpoolDir=$work/spool
SlurmctldPidFile=$work/slurmctld.pid
SlurmdPidFile=$work/slurmd.pid
SlurmctldLogFile=$work/ctld.log
SlurmdLogFile=$work/d.log
SlurmctldPort=$ctld_port
SlurmdPort=$d_port
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
SelectType=select/cons_tres
SelectTypeParameters=CR_Core
MpiDefault=none
ReturnToService=2
NodeName=localhost CPUs=$(nproc) State=UNKNOWN
PartitionName=local Nodes=localhost Default=YES MaxTime=INFINITE State=UP OverSubscribe=YES
CONF
mkdir -p "$work/state" "$work/spool" "$work/run"
export SLURM_CONF=$conf

# The daemons once munged answers.
until [ -S "$work/munge.socket" ]; do
    kill -0 "${daemons[0]}" 2>/dev/null || fail "munged did not start"
    sleep 0.1
done
slurmctld -D -f "$conf" >"$work/ctld.out" 2>&1 &
daemons+=($!)
slurmd -D -N localhost -f "$conf" >"$work/d.out" 2>&1 &
daemons+=($!)

# Until the node is idle (the controller has heard from slurmd).
until [ "$(sinfo -h -N -o %T 2>/dev/null)" = idle ]; do
    for pid in "${daemons[@]}"; do
        kill -0 "$pid" 2>/dev/null || fail "a daemon ended before the node was idle"
    done
    sleep 0.2
done

# The README's recipe, with ostrel-capture from the build.
export PATH=$build:$PATH
cd "$work/run"
options=(-C "$build/show" --size 32x24 --fps 20 --from 12 --to 14.5 --lossless)
array=$(sbatch --parsable --array=0-2 "$source_dir/tools/farm/slurm-part.sh" "$work/run/parts" 3 "${options[@]}")
join=$(sbatch --parsable --dependency=afterok:"$array" "$source_dir/tools/farm/slurm-join.sh" \
    "$work/run/parts" "$work/run/joined.mkv" -C "$build/show")

# Until neither job is queued or running; a join whose parts failed waits
# for ever, so that is a failure at once.
while [ -n "$(squeue -h -j "$array,$join" -o %i 2>/dev/null)" ]; do
    if squeue -h -j "$join" -o %r | grep -q DependencyNeverSatisfied; then
        fail "a part failed, so the join never ran"
    fi
    sleep 0.5
done
[ -f joined.mkv ] || fail "the join wrote no video"
grep -q "joined 3 parts" ostrel-join-"$join".log || fail "the join's log has no summary"
for k in 0 1 2; do
    grep -q "part $k/3: 100 %" ostrel-part-"$array"-"$k".log || fail "part $k's log has no progress lines"
    if grep -q $'\r' ostrel-part-"$array"-"$k".log; then fail "part $k's log holds a redrawn bar"; fi
done

ostrel-capture -q "${options[@]}" --jobs 1 --video whole.mkv
hashes() { ffmpeg -v error -i "$1" -map 0:v -f framemd5 - | grep -v '^#' | cut -d, -f6; }
[ "$(hashes whole.mkv | wc -l)" = 50 ] || fail "the one-process video does not hold 50 frames"
[ "$(hashes joined.mkv)" = "$(hashes whole.mkv)" ] || fail "the joined frames differ from one process's"
echo "the parts drawn by Slurm join into the frames of one process"
