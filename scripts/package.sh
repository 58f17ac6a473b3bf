#!/usr/bin/env bash
# Sets up, builds the Release programs and makes the Debian package of them
# (build/release/kestrane_<version>_<arch>.deb). Install it with
#   sudo apt-get install ./build/release/kestrane_*.deb
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

scripts/setup.sh
echo "package: building the Release programs in build/release"
cmake --preset release >/dev/null
cmake --build --preset release --target kestrane kestrane-gui
echo "package: making the Debian package"
(cd build/release && cpack -G DEB >/dev/null)
ls -1 "$root"/build/release/kestrane_*.deb
