#!/bin/bash
# The real desktop program under a virtual X server and a private session bus: the splash shows,
# then the main window; a second `corvane ./a.crvp` from another folder exits 0 and hands the file
# to the first, whose page receives "open-file-request", takes the path and opens it.
#   single_instance_test.sh CORVANE_BINARY
# Exits 77 (skipped) where no X server can be started.
set -u
binary=$1
if ! command -v xvfb-run >/dev/null || ! command -v dbus-run-session >/dev/null; then
  echo "xvfb-run or dbus-run-session is not installed: skipped"
  exit 77
fi
work=$(mktemp -d /tmp/corvane-single-XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/projects" "$work/elsewhere"
printf '{"section":"box"}\n' > "$work/projects/a.crvp"
log=$work/log
touch "$log"

cat > "$work/run.sh" <<'INNER'
#!/bin/bash
binary=$1 work=$2 log=$2/log
wait_for() {  # wait_for TEXT SECONDS
  for _ in $(seq 1 $(( $2 * 10 ))); do grep -qF -- "$1" "$log" && return 0; sleep 0.1; done
  echo "timed out waiting for: $1"; return 1
}
(cd "$work/elsewhere" && exec "$binary") &
first=$!
ok=0
wait_for "shown main" 60 || ok=1
wait_for "closed splash" 10 || ok=1
if [ $ok = 0 ]; then
  echo "second launch starts" >> "$log"
  (cd "$work/projects" && "$binary" ./a.crvp)
  echo "second launch exited $?" >> "$log"
  wait_for "command main open_file" 20 || ok=1
fi
kill "$first" 2>/dev/null
wait "$first" 2>/dev/null
exit $ok
INNER
chmod +x "$work/run.sh"

output=$(cd "$work" && XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" CORVANE_TEST_LOG="$log" \
  timeout 150 xvfb-run -a -s '-screen 0 1600x1000x24' dbus-run-session -- "$work/run.sh" "$binary" "$work" 2>&1)
status=$?
if grep -q "Xvfb failed to start" <<<"$output"; then
  echo "no X server could be started here: skipped"
  exit 77
fi
echo "--- log"; cat "$log"; echo "--- output"; echo "$output"

fail() { echo "FAILED: $1"; exit 1; }
[ $status = 0 ] || fail "the run ended with $status"
line_of() { grep -nF -- "$1" "$log" | head -1 | cut -d: -f1; }
splash=$(line_of "shown splash"); main=$(line_of "shown main"); closed=$(line_of "closed splash")
[ -n "$splash" ] && [ -n "$main" ] && [ -n "$closed" ] || fail "the splash and the main window did not both show"
[ "$splash" -lt "$main" ] && [ "$main" -lt "$closed" ] || fail "the splash must show first, then the main window, then close"
grep -qF "command splash splash_done" "$log" || fail "the splash page did not finish"
grep -qF "second launch exited 0" "$log" || fail "the second launch did not exit 0"
path="$work/projects/a.crvp"
second=$(line_of "second launch starts")
taken=$(grep -nF "command main take_open_request {\"ok\":\"$path\"}" "$log" | tail -1 | cut -d: -f1)
[ -n "$taken" ] && [ "$taken" -gt "$second" ] || fail "the first instance's page did not take $path after the second launch"
grep -qF "command main open_file {\"ok\":{\"path\":\"$path\",\"name\":\"a.crvp\"" "$log" || fail "the page did not open $path"
[ "$(grep -cF "command main take_open_request {\"ok\":\"$path\"}" "$log")" = 1 ] || fail "the path was taken more than once"
echo "passed"
