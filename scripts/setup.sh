#!/usr/bin/env bash
# Installs the Debian packages that building and testing Kestrane needs, when
# they are missing. Safe to run again; prints what it installs.
set -euo pipefail

packages=(
  cmake ninja-build g++            # compiler and build
  libgtest-dev libgmock-dev        # tests
  libbenchmark-dev                 # benchmarks
  libcli11-dev nlohmann-json3-dev  # command line and its JSON reports
  python3 python3-ezdxf            # outside checker of written DXF files
  clang-14 libclang-rt-14-dev      # fuzz targets (libFuzzer)
  time                             # peak memory in the benchmark script
  qt6-base-dev                     # the desktop window (Qt 6 Widgets)
  groff-base                       # checks the manual page
  dpkg-dev                         # the Debian package's dependencies (scripts/package.sh)
)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done

if ((${#missing[@]} == 0)); then
  echo "setup: all needed packages are installed"
  exit 0
fi

as_root=()
if [ "$(id -u)" -ne 0 ]; then
  as_root=(sudo)
fi
echo "setup: installing ${missing[*]}"
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
echo "setup: installed ${missing[*]}"
