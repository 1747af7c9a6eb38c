#!/usr/bin/env bash
# Installs what is missing (what building and running the application needs, not the tests' tool
# chain), builds the application (Release, without the tests) and starts it. The profiles
# (SEQUENCE.INI, PATCHES.INI, DRUMS.INI) live in the folder it is started in: run/ here.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DARVELO_TESTS=OFF -DARVELO_BENCHMARKS=OFF >/dev/null
cmake --build build/release -j "$(nproc)" --target arvelo
mkdir -p run
cd run
exec ../build/release/arvelo "$@"
