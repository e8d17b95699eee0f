#!/usr/bin/env bash
# A first build of globbed sources gets its estimate, counting every step;
# a small one gets none.
#   build_estimate_test.sh BUILD_ESTIMATE
set -euo pipefail
estimate=$1
place=$(mktemp -d)
trap 'rm -rf "$place"' EXIT

# project FOLDER SOURCES: a program of SOURCES globbed C files.
project() {
  mkdir -p "$1/src"
  cat >"$1/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(estimated LANGUAGES C)
file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/*.c)
add_executable(estimated ${sources})
CMAKE
  for i in $(seq 1 "$2"); do echo "int f$i(void) { return $i; }" >"$1/src/f$i.c"; done
  echo "int main(void) { return 0; }" >"$1/src/main.c"
  cmake -S "$1" -B "$1/build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
}

# expect NAME EXPECTED ACTUAL
expect() {
  if [ "$2" != "$3" ]; then
    printf '%s: expected "%s", got "%s"\n' "$1" "$2" "$3" >&2
    exit 1
  fi
}

# 80 sources and main: 81 compiles and a link, 2.5 s each on 2 jobs.
project "$place/large" 80
expect large "build: 82 steps to do with 2 jobs, roughly 2 minutes on an idle machine" \
  "$("$estimate" "$place/large/build" 2)"
expect "large, one target" "build: 82 steps to do with 4 jobs, roughly 1 minute on an idle machine" \
  "$("$estimate" "$place/large/build" 4 estimated)"
project "$place/small" 10
expect small "" "$("$estimate" "$place/small/build" 2)"
