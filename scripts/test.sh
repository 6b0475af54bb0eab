#!/usr/bin/env bash
# Installs what is missing, checks the source format, builds the sanitizer test build
# with clang and runs every test through CTest, headless under Xvfb.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd -P)
cd "$root"
bash scripts/setup.sh

# The sources must match .clang-format before anything is built: the check names every
# file that differs, so the fix is one clang-format -i away.
sources=()
if [ "$(git rev-parse --show-toplevel 2>/dev/null)" = "$root" ]; then
    # Tracked files and new ones not yet added, less those deleted from the work tree.
    while IFS= read -r -d '' f; do
        [ -f "$f" ] && sources+=("$f")
    done < <(git ls-files -z --cached --others --exclude-standard -- \
        'src/*.h' 'src/*.cpp' 'tests/*.h' 'tests/*.cpp')
else
    while IFS= read -r -d '' f; do
        sources+=("$f")
    done < <(find src tests -type f \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z)
fi
if [ ${#sources[@]} -eq 0 ]; then
    echo "Format check failed: no .h or .cpp file found under src/ and tests/" >&2
    exit 1
fi
if ! format_out=$(clang-format --dry-run --Werror "${sources[@]}" 2>&1); then
    mapfile -t unformatted < <(printf '%s\n' "$format_out" |
        sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: error: .*clang-format-violations.*/\1/p' | sort -u)
    echo "Format check failed: these files do not match .clang-format" >&2
    if [ ${#unformatted[@]} -gt 0 ]; then
        printf '    %s\n' "${unformatted[@]}" >&2
        echo "Fix them with: clang-format -i ${unformatted[*]}" >&2
    else
        printf '%s\n' "$format_out" >&2
    fi
    exit 1
fi
echo "Format check passed (${#sources[@]} files)."

build=${KIV_TEST_BUILD:-build/asan}
jobs=$(nproc)
# The factor of every wait and CTest limit of the suite (tests/support/testtime.h): 3 holds
# on a loaded 2-core machine; a slower one sets KIV_TEST_TIME_SCALE higher.
scale=${KIV_TEST_TIME_SCALE:-3}
cmake -S . -B "$build" -G Ninja \
    -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DKIV_SANITIZE=ON -DKIV_BUILD_TESTS=ON -DKIV_BUILD_FUZZ=ON \
    -DKIV_TEST_TIME_SCALE="$scale"
cmake --build "$build" -j "$jobs"
cd "$build"
# Every test runs once: one that fails only on a loaded machine is a fault to fix, not
# to run again.
xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" \
    ctest --output-on-failure -j "$jobs" "$@"
