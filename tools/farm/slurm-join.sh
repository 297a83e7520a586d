#!/usr/bin/env bash
# The parts drawn by slurm-part.sh, checked and joined into one video with
# the music, once every task of the array has ended well:
#   sbatch --dependency=afterok:ARRAY_JOB_ID tools/farm/slurm-join.sh PARTS VIDEO [-C SHOW]
# The join refuses, in one line in its log, parts that disagree, a part
# missing or given twice, or a file that is not the one its manifest
# describes; then draw that part again (sbatch --array=K ...) and join again.
#SBATCH --job-name=ostrel-join
#SBATCH --output=ostrel-join-%j.log
set -euo pipefail
parts=${1:?usage: sbatch slurm-join.sh PARTS VIDEO [-C SHOW | --music FILE | --silent]}
video=${2:?usage: sbatch slurm-join.sh PARTS VIDEO [-C SHOW | --music FILE | --silent]}
shift 2
exec ostrel-capture --join "$parts" --video "$video" "$@"
