#!/bin/sh
# Runs the keyring test with a fresh, unlocked gnome-keyring in a throwaway home.
# Exit 77 (skipped) when the keyring daemon is not installed.
set -eu
test_program=$1
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home/run"
mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
status=0
"$(dirname "$0")/with_keyring.sh" "$test_program" || status=$?
exit $status
