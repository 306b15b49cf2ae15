#!/bin/sh
# Runs a command in a private session bus with a fresh, unlocked gnome-keyring of its own, so no
# user's keyring is touched. The caller chooses HOME and the XDG folders, where the keyring is made.
# Exit 77 (skipped) when the session bus or the keyring daemon is not installed.
set -eu
command -v dbus-run-session >/dev/null 2>&1 || exit 77
command -v gnome-keyring-daemon >/dev/null 2>&1 || exit 77
# The daemon runs in the foreground of this session and is ended by its process id; the password it
# reads creates and unlocks a login keyring.
exec dbus-run-session -- sh -c '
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
  "$@" || status=$?
  kill "$daemon" 2>/dev/null
  wait "$daemon" 2>/dev/null
  exit $status' sh "$@"
