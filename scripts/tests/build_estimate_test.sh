#!/usr/bin/env bash
# A first build of globbed sources gets its estimate, counting every step;
# a later one counts the steps left; a small one gets none.
#   build_estimate_test.sh BUILD_ESTIMATE
set -euo pipefail
estimate=$1
place=$(mktemp -d)
trap 'rm -rf "$place"' EXIT

# project FOLDER SOURCES TESTS: a program of SOURCES globbed C files and a
# test program of TESTS, in tests/.
project() {
  mkdir -p "$1/src" "$1/tests"
  cat >"$1/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(estimated LANGUAGES C)
file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/*.c)
add_executable(estimated ${sources})
file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.c)
add_executable(estimated_tests ${tests})
CMAKE
  for i in $(seq 1 "$2"); do echo "int f$i(void) { return $i; }" >"$1/src/f$i.c"; done
  for i in $(seq 1 "$3"); do echo "int t$i(void) { return $i; }" >"$1/tests/t$i.c"; done
  echo "int main(void) { return 0; }" | tee "$1/src/main.c" >"$1/tests/main.c"
  cmake -S "$1" -B "$1/build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
}

# expect NAME EXPECTED ACTUAL
expect() {
  if [ "$2" != "$3" ]; then
    printf '%s: expected "%s", got "%s"\n' "$1" "$2" "$3" >&2
    exit 1
  fi
}

# 99 compiles and 2 links (1.6 s each) and 21 tests' compiles (3.4 s each):
# 122 steps, 116 s on 2 jobs.
project "$place/large" 98 20
expect large "build: 122 steps to do with 2 jobs, roughly 2 minutes" \
  "$("$estimate" "$place/large/build" 2)"
# The program alone: 100 steps, 80 s on 2 jobs.
expect "large, one target" "build: 100 steps to do with 2 jobs, roughly 2 minutes" \
  "$("$estimate" "$place/large/build" 2 estimated)"
expect "large, many jobs" "build: 100 steps to do with 8 jobs, roughly 1 minute" \
  "$("$estimate" "$place/large/build" 8 estimated)"
project "$place/small" 10 10
expect small "" "$("$estimate" "$place/small/build" 2)"

# The program built, its tests not: 61 tests' compiles and their link are
# left, 104 s on 2 jobs.
project "$place/partly" 98 60
ninja -C "$place/partly/build" estimated >/dev/null
expect "partly built" "build: 62 steps to do with 2 jobs, roughly 2 minutes" \
  "$("$estimate" "$place/partly/build" 2)"
expect "partly built, the built target" "" "$("$estimate" "$place/partly/build" 2 estimated)"
