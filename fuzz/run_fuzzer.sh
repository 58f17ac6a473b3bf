#!/usr/bin/env bash
# Runs one fuzz target with the project's limits: run_fuzzer.sh TARGET [SECONDS] [BUILD_FOLDER]
# TARGET is ascii_dxf or binary_dxf; SECONDS defaults to 600; BUILD_FOLDER to build/fuzz.
# The working corpus grows in BUILD_FOLDER/fuzz-corpus/TARGET (started from fuzz/seeds/TARGET);
# inputs that crash, leak, hang or run out of memory land in BUILD_FOLDER/fuzz-findings/TARGET/.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
target="${1:?usage: run_fuzzer.sh ascii_dxf|binary_dxf [SECONDS] [BUILD_FOLDER]}"
seconds="${2:-600}"
build="$(cd "${3:-$root/build/fuzz}" && pwd)"
fuzzer="$build/fuzz/${target}_fuzzer"
[ -x "$fuzzer" ] || { echo "no fuzzer $fuzzer (configure with -DKESTRANE_FUZZ=ON and clang)" >&2; exit 2; }

corpus="$build/fuzz-corpus/$target"
findings="$build/fuzz-findings/$target"
mkdir -p "$corpus" "$findings"
cp -n "$root/fuzz/seeds/$target/"* "$corpus/"

# Per input: 10 s, 300 MiB in one allocation, 1 GiB resident (ASan's own
# bookkeeping is part of it). Leaks are findings too. One child process at a
# time fuzzes and the run goes on after a finding, so that one run collects
# every finding of its time.
exec "$fuzzer" "$corpus" \
  -dict="$root/fuzz/dxf.dict" -fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
  -max_total_time="$seconds" -timeout=10 -malloc_limit_mb=300 -rss_limit_mb=1024 \
  -max_len=16384 -detect_leaks=1 -print_final_stats=1 \
  -artifact_prefix="$findings/"
