#!/bin/sh
# run_script_test.sh VARNOK SCRIPT EXPECTED_OUTPUT EXPECTED_STATUS [extra varnok options...]
# Runs the game headless with a script in a fresh data directory and compares what it prints
# and its exit status.
set -u
varnok=$1 script=$2 expected=$3 status=$4
shift 4
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
"$varnok" --headless --seed 7 --data-dir "$dir/data" --script "$script" "$@" >"$dir/out" 2>"$dir/err"
got=$?
if [ "$got" -ne "$status" ]; then
  echo "exit status $got, expected $status"; cat "$dir/err"; exit 1
fi
if ! diff -u "$expected" "$dir/out"; then
  echo "--- standard error:"; cat "$dir/err"; exit 1
fi
[ -f "$dir/data/GameState.Gd" ] || { echo "no save file was written"; exit 1; }
"$varnok" --dump-save "$dir/data/GameState.Gd" >/dev/null || exit 1
