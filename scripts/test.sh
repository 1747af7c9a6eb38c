#!/usr/bin/env bash
# Installs what is missing, builds and runs every test: a plain build, then once under
# AddressSanitizer + UndefinedBehaviorSanitizer, then the headless tests under ThreadSanitizer.
# Any failing test or sanitizer report fails the script.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen ALSOFT_DRIVERS=null
supp="$PWD/tests/support"

run_suite() { # name, extra cmake args..., then "--" and ctest args
  local name=$1; shift
  local cmake_args=() ctest_args=()
  while [ $# -gt 0 ] && [ "$1" != "--" ]; do cmake_args+=("$1"); shift; done
  [ $# -gt 0 ] && shift
  ctest_args=("$@")
  echo "=== $name build ==="
  cmake -S . -B "build/$name" -G Ninja "${cmake_args[@]}" >/dev/null
  cmake --build "build/$name" -j "$jobs"
  echo "=== $name tests ==="
  ctest --test-dir "build/$name" --output-on-failure -j "$jobs" "${ctest_args[@]}"
}

run_suite test -DCMAKE_BUILD_TYPE=RelWithDebInfo

ASAN_OPTIONS="abort_on_error=1:detect_leaks=1:strict_init_order=1" \
LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0" \
UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1" \
run_suite asan -DCMAKE_BUILD_TYPE=Debug -DARVELO_SANITIZE=address -DARVELO_BENCHMARKS=OFF

TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$supp/tsan.supp" \
run_suite tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DARVELO_SANITIZE=thread -DARVELO_HEADLESS_ONLY=ON \
  -DARVELO_BENCHMARKS=OFF -- -L tsan
