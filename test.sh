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
Tests/PlugIns/check-dll.py build/windows/bin/Brumelo.dll

for preset in linux sanitize; do
    build "$preset"
    ctest --preset "$preset" --parallel "$(nproc)"
done

echo "== Running Brumelo.dll under Wine"
Tests/PlugIns/run-dll.py Tests/PlugIns/life-cycle.vx

echo "== Drawing the examples"
./run.sh

echo "== Running each benchmark once"
build/linux/bin/brumelo-bench --benchmark_min_time=0 2>build/bench.log || { tail build/bench.log; exit 1; }
