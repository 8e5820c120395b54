#!/usr/bin/env bash
# What --replay FILE --check costs on each file of a corpus (made by
# bench/hostile_replays.py): the wall time and the peak resident memory of
# each check, the slowest and the largest, and what each said (escaped: the
# files are hostile). A check still running after the time limit is stopped
# and counted as taking longer.
# Usage: hostile_check.sh VARNOCLE CORPUS_FOLDER [LIMIT_SECONDS] >table
set -uo pipefail
game=$1 corpus=$2 limit=${3:-20}
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME=$home XDG_CONFIG_HOME=$home/config XDG_STATE_HOME=$home/state
slowest=0 slowest_file= largest=0 largest_file= stopped=0 count=0
for file in "$corpus"/*.replay; do
    out=$( { /usr/bin/time -f '@@ %e %M' timeout "$limit" env -u DISPLAY -u WAYLAND_DISPLAY "$game" --replay "$file" --check; } 2>&1 )
    status=$?
    read -r seconds kilobytes < <(grep '^@@ ' <<<"$out" | tail -1 | cut -c4-)
    said=$(grep -v '^@@ \|^Command exited\|^Command terminated' <<<"$out" | head -1 | cat -v | cut -c1-160)
    [ "$status" = 124 ] && stopped=$((stopped + 1))
    count=$((count + 1))
    printf '%s\t%s\t%s\t%s\t%s\n' "$(basename "$file")" "$status" "$seconds" "$kilobytes" "$said"
    if awk -v a="$seconds" -v b="$slowest" 'BEGIN { exit !(a > b) }'; then slowest=$seconds slowest_file=$(basename "$file"); fi
    if [ "$kilobytes" -gt "$largest" ]; then largest=$kilobytes largest_file=$(basename "$file"); fi
done
echo "# $count files; slowest $slowest s ($slowest_file); largest $((largest / 1024)) MiB ($largest_file); $stopped stopped at $limit s"
