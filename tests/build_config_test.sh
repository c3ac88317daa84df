#!/usr/bin/env bash
# The build must not pass with pieces missing: with tests on, a configuration
# without GoogleTest fails (it would otherwise build no tests, and an empty
# test run passes); with tests off the same machine configures.
#   build_config_test.sh CMAKE SOURCE_DIR WORK_DIR
set -u
cmake=$1 src=$2 work=$3
rm -rf "$work"
mkdir -p "$work"
no_gtest=(-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON "-DJW_GTEST_SOURCE_DIR=$work/none")

if "$cmake" -S "$src" -B "$work/tests-on" "${no_gtest[@]}" >"$work/tests-on.log" 2>&1; then
  echo "configured with tests on and no GoogleTest"
  exit 1
fi
if ! grep -q "GoogleTest not found" "$work/tests-on.log"; then
  cat "$work/tests-on.log"
  exit 1
fi
if ! "$cmake" -S "$src" -B "$work/tests-off" -DJW_BUILD_TESTS=OFF "${no_gtest[@]}" \
  >"$work/tests-off.log" 2>&1; then
  cat "$work/tests-off.log"
  exit 1
fi
rm -rf "$work"
