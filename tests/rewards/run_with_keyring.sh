#!/bin/sh
# run_with_keyring.sh TEST_BINARY: runs the test binary in a private D-Bus session of its own,
# with a gnome-keyring-daemon serving the Secret Service and a login keyring made and unlocked
# for the test in a fresh home. The session, the daemon and the keyring end with the test.
set -eu
bin=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkdir -p "$dir/home" "$dir/data" "$dir/config" "$dir/run"
chmod 700 "$dir/run"
export HOME="$dir/home" XDG_DATA_HOME="$dir/data" XDG_CONFIG_HOME="$dir/config" \
  XDG_RUNTIME_DIR="$dir/run"
# No display: nothing may prompt.
unset DISPLAY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS
exec dbus-run-session -- sh -c '
  printf "%s" "varnok-test-keyring" | gnome-keyring-daemon --unlock --components=secrets >/dev/null
  exec "$0"' "$bin"
