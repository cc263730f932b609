#!/bin/sh
# run_monkey_test.sh VARNOK SEED SECONDS
# The random-input soak: SECONDS of game time of random clicks, keys and gamepad input from a
# fresh data directory. It must end normally (no crash, no sanitizer report, no button refusing
# its click), and the save file and the preferences must read afterwards.
set -u
varnok=$1 seed=$2 seconds=$3
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
"$varnok" --headless --monkey "$seconds" --seed "$seed" --data-dir "$dir/data" >"$dir/out" 2>"$dir/err"
got=$?
if [ "$got" -ne 0 ]; then
  echo "exit status $got"; tail -20 "$dir/err"; exit 1
fi
if grep -q -e "runtime error" -e "AddressSanitizer" -e "LeakSanitizer" "$dir/err"; then
  echo "sanitizer report:"; grep -A5 -e "runtime error" -e "Sanitizer" "$dir/err" | head -40; exit 1
fi
grep "^monkey: " "$dir/out" || { echo "no summary"; cat "$dir/out"; exit 1; }
"$varnok" --dump-save "$dir/data/GameState.Gd" >/dev/null || exit 1
[ -f "$dir/data/Promodata.Gd" ] || { echo "no promotion file was written"; exit 1; }
