#!/usr/bin/env bash
# Runs one fuzz target with the project's limits: run_fuzzer.sh TARGET [SECONDS] [BUILD_FOLDER] [DRAWING...]
# TARGET is one of the names of fuzz/CMakeLists.txt (ascii_dxf, r2000_dwg, dwg_lz77, ...);
# SECONDS defaults to 600; BUILD_FOLDER to build/fuzz. DRAWINGs are whole drawing files
# (e.g. of ../shared/corpus) added as local seeds in the target's input form (fuzz/target_input.py);
# they stay in the build folder and are never committed.
# The working corpus grows in BUILD_FOLDER/fuzz-corpus/TARGET (started from fuzz/seeds/TARGET);
# inputs that crash, leak, hang or run out of memory land in BUILD_FOLDER/fuzz-findings/TARGET/.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
target="${1:?usage: run_fuzzer.sh TARGET [SECONDS] [BUILD_FOLDER] [DRAWING...]}"
seconds="${2:-600}"
build="$(cd "${3:-$root/build/fuzz}" && pwd)"
shift $(( $# < 3 ? $# : 3 ))
fuzzer="$build/fuzz/${target}_fuzzer"
[ -x "$fuzzer" ] || { echo "no fuzzer $fuzzer (configure with -DKESTRANE_FUZZ=ON and clang)" >&2; exit 2; }

corpus="$build/fuzz-corpus/$target"
findings="$build/fuzz-findings/$target"
mkdir -p "$corpus" "$findings"
cp -n "$root/fuzz/seeds/$target/"* "$corpus/"
for drawing in "$@"; do
  python3 "$root/fuzz/target_input.py" "$target" "$drawing" "$corpus/local_$(basename "$drawing").bin"
done

# Whole DWG files reach their later sections only when the input can hold
# them; the DXF and decoder targets keep short inputs.
case "$target" in
  *_dxf) dict="$root/fuzz/dxf.dict"; max_len=16384 ;;
  r2000_dwg|paged_dwg|r2007_dwg|legacy_dwg) dict="$root/fuzz/dwg.dict"; max_len=131072 ;;
  *) dict="$root/fuzz/dwg.dict"; max_len=16384 ;;
esac

# Per input: 10 s, 300 MiB in one allocation, 1 GiB resident (ASan's own
# bookkeeping is part of it). Leaks are findings too. One child process at a
# time fuzzes and the run goes on after a finding, so that one run collects
# every finding of its time.
exec "$fuzzer" "$corpus" \
  -dict="$dict" -fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
  -max_total_time="$seconds" -timeout=10 -malloc_limit_mb=300 -rss_limit_mb=1024 \
  -max_len="$max_len" -detect_leaks=1 -print_final_stats=1 \
  -artifact_prefix="$findings/"
