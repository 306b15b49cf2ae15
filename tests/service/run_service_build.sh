#!/bin/sh
# Configures a second build made against the local web service and runs its end-to-end tests: the
# host's commands (sign-in, relay, a signed update installed over the running test program) and,
# when the desktop is built (third argument ON), the real program's website view under a virtual X
# server. Only these targets are built there; ccache makes repeated runs cheap.
set -eu
source_dir=$1
build_dir=$2
desktop=${3:-OFF}
port=${CORVANE_SERVICE_TEST_PORT:-47811}
mkdir -p "$build_dir"

cmake -S "$source_dir" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCORVANE_WARNINGS_AS_ERRORS=ON \
  -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache "-DCORVANE_BUILD_DESKTOP=$desktop" \
  -DCORVANE_TEST_SERVICE=ON "-DCORVANE_API_BASE=http://127.0.0.1:$port" >/dev/null
targets=service_end_to_end_test
[ "$desktop" = ON ] && targets="$targets desktop_online_test"
log="$build_dir/service-build.log"
# shellcheck disable=SC2086 # one word per target
cmake --build "$build_dir" -j2 --target $targets >"$log" 2>&1 || { tail -n 60 "$log"; exit 1; }

# Installing an update replaces the running program, so the test runs from a copy in a folder of its
# own, readable by owner and group only: the install must keep those permissions.
program_dir=$(mktemp -d)
trap 'rm -rf "$program_dir"' EXIT
cp "$build_dir/host/service_end_to_end_test" "$program_dir/"
chmod 0750 "$program_dir/service_end_to_end_test"
status=0
"$program_dir/service_end_to_end_test" || status=$?
if [ "$desktop" = ON ]; then
  "$build_dir/host/desktop_online_test" || status=$?
fi
exit $status
