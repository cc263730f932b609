#!/bin/sh
# run_reward_flow_test.sh VARNOK REWARD_SERVER SCRIPT EXPECTED PORT
# The whole account flow against the reference service on loopback: the game runs headless
# with the autopilot and a script, and what it prints is compared. Then the secrets: the token
# is in the owner-only credentials file and nowhere else in the data directory, the password in
# no file at all, and neither in any log line of the game or the service.
set -u
varnok=$1 server=$2 script=$3 expected=$4 port=$5
dir=$(mktemp -d)
pid=""
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  rm -rf "$dir"
}
trap cleanup EXIT
mkdir -p "$dir/data"
printf '{"baseURL": "http://127.0.0.1:%s"}\n' "$port" >"$dir/data/settings.json"
"$server" --port "$port" --db "$dir/service.sqlite" --min-claim 30 2>"$dir/service.log" &
pid=$!
i=0
until grep -q "listening" "$dir/service.log" 2>/dev/null; do
  i=$((i + 1)); [ $i -gt 200 ] && { echo "the reward service did not start"; cat "$dir/service.log"; exit 1; }
  sleep 0.05
done
"$varnok" --headless --seed 7 --autopilot --data-dir "$dir/data" --script "$script" \
  >"$dir/out" 2>"$dir/err"
got=$?
[ "$got" -eq 0 ] || { echo "exit status $got"; cat "$dir/err"; exit 1; }
diff -u "$expected" "$dir/out" || { echo "--- standard error:"; cat "$dir/err"; exit 1; }

fail=0
creds="$dir/data/credentials.json"
[ "$(stat -c %a "$creds")" = 600 ] || { echo "credentials.json is not 0600"; fail=1; }
token=$(sed -n 's/.*"myToken":"\([^"]*\)".*/\1/p' "$creds")
[ ${#token} -ge 32 ] || { echo "no token in credentials.json"; fail=1; }
grep -q "Point Server: 30" "$dir/err" || { echo "no points report in the log"; fail=1; }
grep -q "POST /rewardPoint 200 success" "$dir/service.log" || { echo "no report reached the service"; fail=1; }
# Neither the token nor the password anywhere but there: not in the preferences, the game's
# log, the service's log or its database (which keeps hashes only).
for f in "$dir/data/prefs.json" "$dir/data/varnok.log" "$dir/err" "$dir/out" \
         "$dir/service.log" "$dir/service.sqlite" "$dir/service.sqlite-wal"; do
  [ -f "$f" ] || continue
  if grep -qa "Secret-Pass-1" "$f"; then echo "the password is in $f"; fail=1; fi
  if [ -n "$token" ] && grep -qa "$token" "$f"; then echo "the token is in $f"; fail=1; fi
done

# A later run starts signed in; signing out leaves no token, and refresh then sends nothing.
printf 'click OpenExchange\nwait-net\nprint currentPoint\nclick Logout\nclick btnRefresh\nwait-net\nprint currentPoint\n' >"$dir/signout.script"
"$varnok" --headless --seed 7 --data-dir "$dir/data" --script "$dir/signout.script" \
  >"$dir/out2" 2>"$dir/err2" || { echo "the sign-out run failed"; cat "$dir/err2"; fail=1; }
printf 'currentPoint: Point: 0\ncurrentPoint: Point: 0\n' | diff -u - "$dir/out2" || fail=1
grep -q '"myToken"' "$creds" && { echo "the token outlived the sign-out"; fail=1; }
exit $fail
