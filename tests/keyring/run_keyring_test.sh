#!/bin/sh
# Runs the keyring test in a private session bus with a fresh, unlocked gnome-keyring of its own, so
# no user's keyring is touched. Exit 77 (skipped) when the keyring daemon is not installed.
set -eu
test_program=$1
command -v dbus-run-session >/dev/null 2>&1 || exit 77
command -v gnome-keyring-daemon >/dev/null 2>&1 || exit 77
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home/run"
mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
# The daemon runs in the foreground of this script's own session and is ended by its process id; the
# password it reads creates and unlocks a login keyring in the throwaway home.
dbus-run-session -- sh -c '
  printf "corvane-test" | gnome-keyring-daemon --foreground --unlock --components=secrets >/dev/null 2>&1 &
  daemon=$!
  tries=0
  until dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner \
        string:org.freedesktop.secrets 2>/dev/null | grep -q true; do
    tries=$((tries + 1))
    [ $tries -lt 100 ] || { kill "$daemon"; exit 1; }
    sleep 0.1
  done
  status=0
  "$0" || status=$?
  kill "$daemon" 2>/dev/null
  wait "$daemon" 2>/dev/null
  exit $status' "$test_program"
