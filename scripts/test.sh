#!/usr/bin/env bash
# Sets up and runs the whole test suite twice: on the Release build, then on
# the Debug build with AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

scripts/setup.sh
jobs="$(nproc)"

echo "test: Release build (build/release)"
cmake --preset release
cmake --build --preset release -j "$jobs"
ctest --preset release -j "$jobs"

echo "test: sanitizer build (build/sanitize)"
cmake --preset sanitize
cmake --build --preset sanitize -j "$jobs"
# Heavy corpus tests sample their files under the sanitizers.
KESTRANE_SANITIZER_BUILD=1 ctest --preset sanitize -j "$jobs"

echo "test: both builds passed"
