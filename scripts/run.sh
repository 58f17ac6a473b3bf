#!/usr/bin/env bash
# Sets up, builds the Release converter and runs it. With arguments they are
# passed to kestrane; without, the window opens when a display is present,
# and otherwise the drawings of examples/ are re-written as R12 and 2013 DXF
# into out/examples.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

scripts/setup.sh
echo "run: building the Release converter in build/release"
cmake --preset release >/dev/null
cmake --build --preset release --target kestrane
kestrane="$root/build/release/src/cli/kestrane"

if (($# > 0)); then
  exec "$kestrane" "$@"
fi

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "run: building and opening the window (build/release/src/gui/kestrane-gui)"
  cmake --build --preset release --target kestrane-gui
  exec "$root/build/release/src/gui/kestrane-gui"
fi

status=0
for version in R12 2013; do
  folder="out/examples/$version"
  mkdir -p "$folder"
  echo
  echo "run: kestrane convert --to dxf --dxf-version $version -o $folder examples/*.dxf"
  "$kestrane" convert --to dxf --dxf-version "$version" -o "$folder" examples/*.dxf || status=$?
done
folder="out/examples/dwg"
mkdir -p "$folder"
echo
echo "run: kestrane convert --to dwg -o $folder examples/*.dxf"
"$kestrane" convert --to dwg -o "$folder" examples/*.dxf || status=$?
echo
if ((status == 0)); then
  echo "run: every example converted; the outputs are in $root/out/examples"
else
  echo "run: some examples failed (see the reasons above); outputs that worked are in $root/out/examples"
fi
exit "$status"
