#!/usr/bin/env bash
# Remakes the DWG seeds: make_dwg_seeds.sh [BUILD_FOLDER]
# The DXF seeds of fuzz/seeds/ascii_dxf are written as DWG 2000 by the built
# kestrane program, and kestrane_make_dwg_seeds (built here on demand) turns
# them and the test fixtures into fuzz/seeds/<target>/ files, and writes the
# hand-made DWG regression inputs into tests/fuzz_regressions/<target>/.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(cd "${1:-$root/build/release}" && pwd)"
cmake --build "$build" -j2 --target kestrane kestrane_make_dwg_seeds >/dev/null
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
"$build/src/cli/kestrane" convert -q --to dwg -o "$scratch" "$root/fuzz/seeds/ascii_dxf/"*.dxf
"$build/fuzz/kestrane_make_dwg_seeds" "$root/fuzz/seeds" "$scratch/"*.dwg
"$build/fuzz/kestrane_make_dwg_seeds" --regressions "$root/tests/fuzz_regressions"
