#!/usr/bin/env bash
# One part of a video drawn on a Slurm cluster: each task of a job array
# draws part $SLURM_ARRAY_TASK_ID of N into the folder PARTS.
#   sbatch --array=0-15 tools/farm/slurm-part.sh PARTS 16 [CAPTURE OPTIONS...]
#   sbatch --array=3 tools/farm/slurm-part.sh PARTS 16 [...]   # part 3 again
# Every task is given the same options (the show folder with -C, the range,
# the size, the encoding); PARTS must be a folder every node writes to (a
# shared file system). A part is written whole or not at all, and a task
# run again replaces its part. Progress goes to the task's log a line at a
# time.
#SBATCH --job-name=ostrel-part
#SBATCH --output=ostrel-part-%A-%a.log
set -euo pipefail
usage="usage: sbatch --array=0-N-1 slurm-part.sh PARTS N [CAPTURE OPTIONS...]"
parts=${1:?$usage}
count=${2:?$usage}
shift 2
: "${SLURM_ARRAY_TASK_ID:?run this as a job array: $usage}"
# The rasteriser uses the cores the task was given (sbatch -c), not every
# core of the node.
if [ -n "${SLURM_CPUS_PER_TASK:-}" ] && [ -z "${LP_NUM_THREADS:-}" ]; then
    export LP_NUM_THREADS=$SLURM_CPUS_PER_TASK
fi
exec ostrel-capture "$@" --part "$SLURM_ARRAY_TASK_ID/$count" --video "$parts/"
