#!/usr/bin/env bash
# Installs what is missing, builds the client and starts it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/setup.sh
build=${KIV_RUN_BUILD:-build/run}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKIV_BUILD_TESTS=OFF
cmake --build "$build" -j "$(nproc)" --target kiv-s5-proxy kivs5 kivstandinengine_exe
# There is no engine for Linux: the stand-in engine goes into the program folder in both
# forms (the client uses the library when it loads).
cp -f "$build/tests/standins/engine/libkivs5.so" "$build/tests/standins/engine/KivLocalProxy.exe" \
    "$build/bin/"
# A local run stays on the loopback address: the deployment file pins localIp unless
# one is already there.
dep="$build/bin/deployment.json"
[ -e "$dep" ] || printf '{"localIp": "127.0.0.1"}\n' > "$dep"
exec "$build/bin/kiv-s5-proxy" "$@"
