#!/usr/bin/env bash
# Checks the formatting, makes every build and runs the tests. Installs the packages that are missing.
set -euo pipefail
cd "$(dirname "$0")"

build() {
    echo "== Building $1"
    cmake --preset "$1" --log-level=WARNING
    cmake --build --preset "$1"
}

Tools/install-packages.sh
Tools/format.sh --check

build windows
for preset in linux sanitize; do
    build "$preset"
    ctest --preset "$preset" --parallel "$(nproc)"
done
