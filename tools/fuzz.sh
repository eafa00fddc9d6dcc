#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ (clang, in build/fuzz) and runs them.
#
#   tools/fuzz.sh                    every target for 60 seconds (all, below)
#   tools/fuzz.sh TARGET [SECONDS]   one target (see list)
#   tools/fuzz.sh all [SECONDS]      all of them, each for SECONDS, at most one per core at a
#                                    time: with more targets than cores the others run in turn
#   tools/fuzz.sh check              every target once over its seeds and the reproducers in
#                                    fuzz/corpus/<target>/ (the test command replays the same files
#                                    in its sanitizer build, without libFuzzer)
#   tools/fuzz.sh list               the target names
#
# Inputs that find something new go to build/fuzz/corpus/<target>/ (the seeds in the repository
# stay as they are); crashes, oracle failures, timeouts and inputs that ask for too much memory go
# to fuzz/findings/<target>-... (never committed). Logs: build/fuzz/logs/<target>.log.
# To reproduce a finding: build/fuzz/fuzz/fuzz_<target> fuzz/findings/<file>
set -euo pipefail
cd "$(dirname "$0")/.."

targets=(xml serializer conversions script_pascal script_basic script_cpp script_js script_il script_bindings qpg
  report barcode text lists picture chart clipboard code_editor inspector)
targets+=(split template_cuts)
build=build/fuzz

what=${1:-all}
seconds=${2:-60}

if [ "$what" = list ]; then
  printf '%s\n' "${targets[@]}"
  exit 0
fi
if [ "$what" != all ] && [ "$what" != check ] && [[ ! " ${targets[*]} " =~ " $what " ]]; then
  echo "Unknown target '$what'; one of: ${targets[*]}, all, check, list" >&2
  exit 2
fi

# One sanitizer setting for fuzzing and for the check; leaks count as findings (tools/test.sh says
# why thread-local blocks are not intercepted).
# A smaller quarantine keeps eight parallel targets within memory; use-after-free is still found.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:strict_string_checks=1:quarantine_size_mb=64:intercept_tls_get_addr=0}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$PWD/tools/lsan.supp:print_suppressions=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export QT_QPA_PLATFORM=offscreen

# Only the fuzz targets and the libraries they use are built (no tests, no benchmarks); a single
# target named, only it. PGN_FUZZ_JOBS sets the build's parallel jobs (default: every core).
export CCACHE_NOHASHDIR=true CCACHE_BASEDIR="$PWD"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DPGN_FUZZ=ON -DPGN_BUILD_TESTS=OFF -DPGN_BUILD_BENCH=OFF >/dev/null
jobs=${PGN_FUZZ_JOBS:-$(nproc)}
if [ "$what" = all ] || [ "$what" = check ]; then
  cmake --build "$build" --target fuzzers --parallel "$jobs"
else
  cmake --build "$build" --target "fuzz_$what" --parallel "$jobs"
fi

# A target never asks for gigabytes on its own: one allocation above 512 MB or more than 2 GB in
# all is a finding, and so is one input running longer than the timeout.
limits=(-rss_limit_mb=2048 -malloc_limit_mb=512)

dict_of() { [ -f "fuzz/$1.dict" ] && echo "-dict=fuzz/$1.dict" || true; }

if [ "$what" = check ]; then
  mkdir -p "$build/check"
  failed=()
  for t in "${targets[@]}"; do
    start=$(date +%s%N)
    if "$PWD/$build/fuzz/fuzz_$t" -runs=0 -timeout=30 "${limits[@]}" -artifact_prefix="$build/check/$t-" \
      "fuzz/corpus/$t" >"$build/check/$t.log" 2>&1; then
      printf '%-14s ok  %6d ms  %s inputs\n' "$t" $((($(date +%s%N) - start) / 1000000)) \
        "$(find "fuzz/corpus/$t" -type f | wc -l)"
    else
      printf '%-14s FAILED (log: %s)\n' "$t" "$build/check/$t.log"
      grep -E -m3 'ORACLE|ERROR: |SUMMARY|^Running: ' "$build/check/$t.log" | sed 's/^/    /' || true
      failed+=("$t")
    fi
  done
  if ((${#failed[@]})); then
    echo "Fuzz targets failing on their seeds: ${failed[*]}" >&2
    exit 1
  fi
  exit 0
fi

run_target() { # target seconds
  local t=$1 s=$2
  mkdir -p "$build/corpus/$t" "$build/logs" fuzz/findings
  touch "$build/logs/$t.start"
  # shellcheck disable=SC2046
  # New inputs stay small (seeds above the limit are read cut): small inputs keep the search fast.
  # The search runs in a child process that is restarted after a finding, so one finding does not
  # end the run; every finding is still written to fuzz/findings/. Targets start by their absolute
  # paths: a target may move its working folder (fuzz/FuzzSandbox.h), and libFuzzer starts its jobs
  # by the path it was started by.
  "$PWD/$build/fuzz/fuzz_$t" -fork=1 -ignore_timeouts=1 -ignore_crashes=1 -ignore_ooms=1 \
    -max_total_time="$s" -timeout=10 -max_len=16384 "${limits[@]}" $(dict_of "$t") \
    -artifact_prefix="fuzz/findings/$t-" -print_final_stats=1 \
    "$build/corpus/$t" "fuzz/corpus/$t" >"$build/logs/$t.log" 2>&1
}

summary() { # target
  local log="$build/logs/$1.log"
  local last
  last=$(grep -E '^#[0-9]+' "$log" | tail -1 || true)
  local found
  found=$(find fuzz/findings -name "$1-*" -newer "$build/logs/$1.start" 2>/dev/null | wc -l)
  printf '%-14s %s  findings: %s\n' "$1" "${last:-no progress line}" "$found"
  grep -E 'ORACLE|ERROR: |SUMMARY: ' "$log" | sort | uniq -c | sed 's/^/    /' || true
}

if [ "$what" = all ]; then
  # At most one target per core at a time: more at once shared the cores, and inputs that each run
  # in well under a second were reported as timeouts.
  cores=$(nproc)
  running=0
  status=0
  for t in "${targets[@]}"; do
    if ((running >= cores)); then
      wait -n || status=1
      running=$((running - 1))
    fi
    run_target "$t" "$seconds" &
    running=$((running + 1))
  done
  while ((running > 0)); do
    wait -n || status=1
    running=$((running - 1))
  done
  for t in "${targets[@]}"; do summary "$t"; done
  exit $status
fi

status=0
run_target "$what" "$seconds" || status=1
summary "$what"
exit $status
