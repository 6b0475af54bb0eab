#!/usr/bin/env bash
# Installs what is missing, builds the sanitizer test build with clang and runs every
# test through CTest, headless under Xvfb.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/setup.sh
build=${KIV_TEST_BUILD:-build/asan}
jobs=$(nproc)
cmake -S . -B "$build" -G Ninja \
    -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DKIV_SANITIZE=ON -DKIV_BUILD_TESTS=ON -DKIV_BUILD_FUZZ=ON
cmake --build "$build" -j "$jobs"
cd "$build"
xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" \
    ctest --output-on-failure -j "$jobs" "$@"
