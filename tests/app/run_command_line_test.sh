#!/bin/sh
# run_command_line_test.sh VARNOK TABLE VERSION
# Runs the game once for each row of TABLE and checks its exit status and what it prints.
# A row reads:  name | status | arguments | fragment [| fragment ...]
# Every fragment must appear in what the game prints. In arguments and fragments, @DIR@ stands
# for a fresh directory of the row, @HERE@ for the table's directory and @VERSION@ for VERSION.
# The arguments are split at spaces (so none of these paths may hold one).
# A refused command line (status 1) must print nothing on standard output and exactly one line,
# "varnok: ...", on standard error: nothing may start before the whole line is checked.
# The default data directory is moved into the row's directory, away from the user's own, and
# a row that runs for more than a minute (a refusal that let the game start) is stopped.
set -uf
varnok=$1 table=$2 version=$3
here=$(cd "$(dirname "$table")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
[ -r "$table" ] || { echo "cannot read $table"; exit 1; }
failed=0 row=0

# field N: the Nth column of the row, without the spaces around it
field() {
    printf '%s' "$line" | cut -d'|' -f"$1" | sed -e 's/^[[:space:]]*//' -e 's/[[:space:]]*$//'
}

fail() {
    echo "FAIL $name ($args): $1"
    echo "--- standard output:"; cat "$dir/out"
    echo "--- standard error:"; cat "$dir/err"
    failed=$((failed + 1))
}

while IFS= read -r line || [ -n "$line" ]; do
    case "$line" in '' | '#'*) continue ;; esac
    row=$((row + 1))
    dir="$work/$row"
    mkdir -p "$dir"
    printf 'not a save file\n' >"$dir/not-a-save"
    line=$(printf '%s' "$line" | sed -e "s|@DIR@|$dir|g" -e "s|@HERE@|$here|g" \
        -e "s|@VERSION@|$version|g")
    name=$(field 1) status=$(field 2) args=$(field 3)
    # shellcheck disable=SC2086  # the arguments are split at spaces on purpose
    XDG_DATA_HOME="$dir/xdg" timeout 60 "$varnok" $args </dev/null >"$dir/out" 2>"$dir/err"
    got=$?
    if [ "$got" -ne "$status" ]; then
        fail "exit status $got, expected $status"; continue
    fi
    if [ "$status" -eq 1 ]; then
        if [ -s "$dir/out" ] || [ "$(wc -l <"$dir/err")" -ne 1 ] || ! grep -q '^varnok: ' "$dir/err"; then
            fail "a refusal must be one \"varnok: ...\" line on standard error and nothing else"
            continue
        fi
    fi
    cat "$dir/out" "$dir/err" >"$dir/all"
    fields=$(printf '%s' "$line" | awk -F'|' '{ print NF }')
    i=4
    while [ "$i" -le "$fields" ]; do
        fragment=$(field "$i")
        if ! grep -qF -- "$fragment" "$dir/all"; then
            fail "\"$fragment\" is not in what it printed"; break
        fi
        i=$((i + 1))
    done
done <"$table"

[ "$failed" -eq 0 ] || { echo "$failed of the rows failed"; exit 1; }
