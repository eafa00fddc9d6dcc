#!/usr/bin/env bash
# Sets up the machine, then builds and runs every test headless twice: once with AddressSanitizer and
# UndefinedBehaviorSanitizer (undefined behaviour fails a test), once optimised as users run the code.
# The sanitizer build also replays every fuzz target over its seeds and the reproducers of past findings.
# Between the two, the thread tests run under ThreadSanitizer (a data race fails them).
set -euo pipefail
cd "$(dirname "$0")/.."

tools/setup.sh

# Compiler results are shared between checkouts of the project (a fresh clone reuses what another built).
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true
export QT_QPA_PLATFORM=offscreen
# intercept_tls_get_addr=0: this clang's runtime guesses a thread-local block's bounds from a header that
# glibc no longer writes, and a block that happens to lie 16 bytes past a page edge sends the leak
# check's tracer into random memory (a crash at exit after every test passed). Leaks stay found: the
# blocks are heap memory reached from the thread's own storage.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1:intercept_tls_get_addr=0"
export LSAN_OPTIONS="suppressions=$PWD/tools/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export TSAN_OPTIONS="suppressions=$PWD/tools/tsan.supp:second_deadlock_stack=1"

run_suites() { # build-folder cmake-arguments...
  local build=$1 start=$SECONDS
  shift
  cmake -S . -B "$build" -G Ninja "$@" >/dev/null
  cmake --build "$build" --parallel "$(nproc)"
  echo "== $build built in $((SECONDS - start)) s"
  start=$SECONDS
  ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)" --timeout 300
  echo "== $build tested in $((SECONDS - start)) s"
}

# The two builds use the two compilers, so code either refuses fails here: the sanitizer build is
# clang's (the compiler tools/fuzz.sh needs; its fuzz targets are real libFuzzer programs that replay
# their seeds), the optimised build GCC's. The sanitizer build keeps line tables only (-g1): its
# reports still name file and line, and full debug information made a test file take half as long
# again to compile. The benchmarks are built once, optimised, where their numbers mean something.
# The optimised build is the one users build, at -O2, which compiled in 85 % of -O3's time.
echo "== sanitizer build (clang)"
run_suites build/test -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ \
  -DPGN_SANITIZE=ON -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DPGN_BUILD_BENCH=OFF
# ThreadSanitizer cannot share a program with AddressSanitizer: its build is a third one, of the thread
# tests and the libraries they link only (tests/CMakeLists.txt), so it adds little time.
echo "== thread sanitizer build (clang)"
run_suites build/tsan -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ \
  -DPGN_TSAN=ON -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DPGN_BUILD_BENCH=OFF
echo "== optimised build (GCC)"
run_suites build/release -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=g++ "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" -DPGN_BUILD_BENCH=ON
