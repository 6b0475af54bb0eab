#!/usr/bin/env bash
# Builds the benchmarks in a release build of their own and runs them all, one after the
# other. Each benchmark gets a range of ports of its own (KIV_BENCH_PORTS); those that
# draw run on an Xvfb display of their own. What a benchmark logs goes to
# $build/bench-logs/NAME.log; its report goes to the terminal, and the goals of all of them
# are gathered in one table at the end.
#
#   KIV_BENCH_BUILD   the build folder (build/release)
#   KIV_BENCH_JOBS    parallel build jobs (4)
#   KIV_BENCH_PORTS   first port of the ranges handed out (61000: above the usual ephemeral
#                     range; 100 ports each, 1,200 for the batch bind)
#   KIV_BENCH_ONLY    a pattern of benchmark names to run (all)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/setup.sh
build=${KIV_BENCH_BUILD:-build/release}
launcher=()
if command -v ccache > /dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKIV_BUILD_TESTS=OFF \
    -DKIV_BUILD_BENCH=ON "${launcher[@]}" > /dev/null
cmake --build "$build" -j "${KIV_BENCH_JOBS:-4}"

# Benchmarks that draw.
on_display=" bench_proxylist bench_listpages bench_coldstart "
logs="$build/bench-logs"
mkdir -p "$logs"
port=${KIV_BENCH_PORTS:-61000}
goals=()
status=0
for b in "$build"/bench/bench_*; do
    [ -f "$b" ] && [ -x "$b" ] || continue
    name=$(basename "$b")
    if [ -n "${KIV_BENCH_ONLY:-}" ] && [[ ! $name =~ ${KIV_BENCH_ONLY} ]]; then
        continue
    fi
    echo "== $name"
    out=$(mktemp)
    size=100
    [ "$name" = bench_batchbind ] && size=1200
    range="$port-$((port + size - 1))"
    port=$((port + size))
    if [[ $on_display == *" $name "* ]]; then
        run=(env KIV_BENCH_PORTS="$range" xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp"
            "$b")
    else
        run=(env KIV_BENCH_PORTS="$range" QT_QPA_PLATFORM=offscreen "$b")
    fi
    if ! "${run[@]}" 2> "$logs/$name.log" | tee "$out" | grep -v '^GOAL|'; then
        echo "   $name failed; its log: $logs/$name.log"
        status=1
    fi
    while IFS= read -r line; do
        goals+=("$line")
    done < <(grep '^GOAL|' "$out" || true)
    rm -f "$out"
done

echo
echo "== goals (ratio to the floor of the same run: min, median; target)"
printf '| %-62s | %6s | %6s | %6s |\n' "hot path" "min" "median" "target"
for g in "${goals[@]}"; do
    IFS='|' read -r _ name min median target <<< "$g"
    printf '| %-62s | %6s | %6s | %6s |\n' "$name" "$min" "$median" "$target"
done
exit $status
