#!/usr/bin/env bash
# apt-get with the same arguments, except that where another apt or dpkg
# holds a lock it needs (an unattended upgrade, another set-up running) it
# waits, saying once who holds it, instead of failing at once. apt refuses
# a held lock before it changes anything, so the same command is simply run
# again until the lock is free. (apt's own DPkg::Lock::Timeout covers only
# the dpkg lock, not the package lists' lock that `apt-get update` takes,
# and it waits without a word where its messages are hidden.)
#   bash tools/apt-get-waiting.sh update -qq
#   OSTREL_APT_WAIT_SECONDS=1800    how long to wait at most (default 1800)
set -uo pipefail

wait_seconds=${OSTREL_APT_WAIT_SECONDS:-1800}
retry_seconds=3
deadline=$((SECONDS + wait_seconds))
said=0
errors=$(mktemp)
trap 'rm -f "$errors"' EXIT

while :; do
  apt-get "$@" 2>"$errors"
  status=$?
  if [ "$status" -ne 0 ] && grep -q "Could not get lock" "$errors" && [ "$SECONDS" -lt "$deadline" ]; then
    if [ "$said" = 0 ]; then
      holder=$(grep -o "held by process [0-9]*[^.]*" "$errors" | head -n 1)
      echo "apt-get: waiting for another package manager to finish${holder:+ ($holder)}" >&2
      said=1
    fi
    sleep "$retry_seconds"
    continue
  fi
  cat "$errors" >&2
  exit "$status"
done
