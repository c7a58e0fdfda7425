#!/usr/bin/env bash
# Runs every fuzz target for FUZZ_SECONDS each, from its seed corpus, and fails
# on the first finding (a crash, a failed check, a sanitizer report, a leak, a
# timeout). Used by `make fuzz`.
#
#   fuzz/run_fuzzers.sh BUILD_DIR SECONDS [TARGET...]
#
# FUZZ_JOBS (default 1) targets run at a time, each on one core.
#
# Each target's corpus grows in BUILD_DIR/fuzz-corpus/<target> (the seeds in
# fuzz/corpus/<target> stay as they are); a finding is written to
# BUILD_DIR/fuzz-findings/ and its log kept next to it.
set -uo pipefail
cd "$(dirname "$0")/.."
build=$(cd "${1:?build directory}" && pwd)
seconds=${2:?seconds per target}
shift 2
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(sqz_screen pop_lib_mem library_file load_settings window_stack line_editor
           pick_number menu program key_decoder settings_text)
fi

jobs=${FUZZ_JOBS:-1}

findings="$build/fuzz-findings"
mkdir -p "$findings"
for t in "${targets[@]}"; do
  if [ ! -x "$build/fuzz/${t}_fuzzer" ]; then
    echo "fuzz: $build/fuzz/${t}_fuzzer is missing" >&2
    exit 2
  fi
done

# One target: its log, and its exit code in $findings/$t.rc.
run_target() {
  local t=$1
  local work="$build/fuzz-corpus/$t"
  local log="$findings/$t.log"
  mkdir -p "$work"
  # Leaks count as findings; -timeout catches a hang, -rss_limit_mb a runaway.
  # The targets that work with files change into a directory of their own, so
  # every path given to them is absolute.
  "$build/fuzz/${t}_fuzzer" "$work" "$PWD/fuzz/corpus/$t" -max_total_time="$seconds" -timeout=10 \
    -rss_limit_mb=2048 -max_len=16384 -print_final_stats=1 \
    -artifact_prefix="$findings/$t-" >"$log" 2>&1
  echo $? >"$findings/$t.rc"
}

for t in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n; done
  echo "== $t: $seconds s"
  rm -f "$findings/$t.rc"
  run_target "$t" &
done
wait

failed=()
summary=()
for t in "${targets[@]}"; do
  log="$findings/$t.log"
  rc=$(cat "$findings/$t.rc" 2>/dev/null || echo 1)
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1)
  summary+=("$(printf '%-14s %10s execs  %s' "$t" "${execs:-?}" "${cov:-}")")
  if [ "$rc" -ne 0 ]; then
    echo "fuzz: $t found a problem (exit $rc); the input and log are in $findings:" >&2
    grep -E 'ERROR|FINDING|SUMMARY|Test unit written' "$log" | head -20 >&2
    failed+=("$t")
  fi
done

echo "== executions per target ($seconds s each)"
printf '%s\n' "${summary[@]}"
if [ ${#failed[@]} -ne 0 ]; then
  echo "fuzz: findings in: ${failed[*]}" >&2
  exit 1
fi
echo "fuzz: no findings"
