#!/usr/bin/env bash
# Runs a command inside a private X server and D-Bus session with an unlocked secret service,
# so tests never touch the user's own desktop or keyring.
set -euo pipefail

display_number=$((90 + RANDOM % 400))
while [ -e "/tmp/.X11-unix/X${display_number}" ] || [ -e "/tmp/.X${display_number}-lock" ]; do
  display_number=$((display_number + 1))
done
Xvfb ":${display_number}" -screen 0 1440x900x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
# The secret service keeps its keyrings under the data directory: a private one per run, or runs
# side by side (and runs before this one) would see each other's keys.
keyring_home=$(mktemp -d)
trap 'kill "$xvfb_pid" 2>/dev/null || true; rm -rf "$keyring_home"' EXIT
for _ in $(seq 1 100); do
  [ -e "/tmp/.X11-unix/X${display_number}" ] && break
  sleep 0.05
done
export DISPLAY=":${display_number}"
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d)}"
chmod 700 "$XDG_RUNTIME_DIR"

KEYRING_HOME="$keyring_home" dbus-run-session -- bash -c '
  printf "quillo-test-keyring" | XDG_DATA_HOME="$KEYRING_HOME" gnome-keyring-daemon --unlock --components=secrets \
    >/dev/null 2>&1 || true
  unset KEYRING_HOME
  exec "$@"
' with-desktop "$@"
