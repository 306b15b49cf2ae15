#!/bin/sh
# Configures a second build of the host made against the local web service and runs its end-to-end
# test. Only the host's libraries and this test are built there; ccache makes repeated runs cheap.
set -eu
source_dir=$1
build_dir=$2
port=${CORVANE_SERVICE_TEST_PORT:-47811}
cmake -S "$source_dir" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCORVANE_WARNINGS_AS_ERRORS=ON \
  -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCORVANE_BUILD_DESKTOP=OFF \
  -DCORVANE_TEST_SERVICE=ON "-DCORVANE_API_BASE=http://127.0.0.1:$port" >/dev/null
log="$build_dir/service-build.log"
cmake --build "$build_dir" -j2 --target service_end_to_end_test >"$log" 2>&1 || { tail -n 60 "$log"; exit 1; }
exec "$build_dir/host/service_end_to_end_test"
