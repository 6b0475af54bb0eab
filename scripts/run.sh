#!/usr/bin/env bash
# Installs what is missing, builds the client with the stand-in peers and starts them
# all on this machine: the stand-in backend (HTTPS on 127.0.0.1 with a test CA), the
# stand-in engine beside the client, and the client signed in to the demo account.
# Everything stays on the loopback address and the stand-ins end with the client.
# The client runs with a home of its own under the build folder, so the demo never
# touches the files of this machine's user.
#
# Settings (environment values; the README describes them):
#   KIV_RUN_BUILD         build folder (build/run)
#   KIV_RUN_JOBS          parallel build jobs (all processors)
#   KIV_RUN_BACKEND_PORT  the stand-in backend's HTTPS port (18443)
#   KIV_RUN_CHECK_PORT    the port of its check page, plain HTTP (the backend's port + 1)
#   KIV_RUN_START_PORT    first local proxy port (40000)
#   KIV_RUN_PORT_COUNT    number of local proxy ports (100)
#   KIV_RUN_SEED          0: no demo account stored, a first run (guide, Login dialog)
#   KIV_DEMO              what the demo offers: update, advert, banner, notice, partner,
#                         unverified (words joined by commas)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/setup.sh
build=${KIV_RUN_BUILD:-build/run}
jobs=${KIV_RUN_JOBS:-$(nproc)}
port=${KIV_RUN_BACKEND_PORT:-18443}
checkport=${KIV_RUN_CHECK_PORT:-$((port + 1))}
for value in "$jobs" "$port" "$checkport" "${KIV_RUN_START_PORT:-1}" "${KIV_RUN_PORT_COUNT:-1}"; do
    if ! [[ $value =~ ^[1-9][0-9]{0,4}$ ]] || [ "$value" -gt 65535 ]; then
        echo "run.sh: \"$value\" is not a whole number from 1 to 65535 (see the settings" \
            "at the top of $0)" >&2
        exit 2
    fi
done

# ---- what the previous run left ------------------------------------------------------------
# Each run records what it starts (scripts/run-processes.sh) and ends it at its end; a run
# that ended without its clean-up (the terminal closed, a kill -9) left its record, and
# what it lists is ended here before anything starts.
mkdir -p "$build"
record="$build/run-pids"
# shellcheck source=scripts/run-processes.sh
source scripts/run-processes.sh
if run_still_running "$record"; then
    echo "run.sh: a run of $build is still running (pid $running_run); quit its client first" >&2
    exit 1
fi
if run_end_recorded "$record"; then
    echo "run.sh: ended what the previous run left running" >&2
fi
echo -n >"$record"
run_record "$record" run $$
# What the run started ends with the client: the backend, and the client's own session,
# where the engine (its library form runs inside the client) starts its SOCKS5 servers,
# so that nothing of the run is left behind even when the client ends abnormally. The
# client's tools are the client's to end, and programs the user started from the client
# are the user's.
cleanup() {
    run_end_recorded "$record" || true
    wait 2>/dev/null || true
    rm -f "$record"
}
trap cleanup EXIT

# ---- build ---------------------------------------------------------------------------------
# A configured tree configures itself again when its CMake files change.
[ -f "$build/build.ninja" ] ||
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKIV_BUILD_TESTS=OFF
targets=(kiv-s5-proxy kiv-standin-backend)
# The stand-in engine, in both of its forms, where this tree has it.
help=$(cmake --build "$build" --target help)
if grep -q '^kivs5:' <<<"$help"; then
    targets+=(kivs5 kivstandinengine_exe)
fi
# The stand-in driver tool and NSQ client, where this tree has them.
for standin in kivstandindriver kivstandinnsq; do
    if grep -q "^$standin:" <<<"$help"; then targets+=("$standin"); fi
done
cmake --build "$build" -j "$jobs" --target "${targets[@]}"
bin="$build/bin"
engine="$build/tests/standins/engine"
if [ -d "$engine" ]; then
    cp -f "$engine"/libkivs5.so "$engine"/KivLocalProxy.exe "$bin"/ 2>/dev/null || true
fi
# The driver tool goes where the engine start copies the driver files from; the NSQ
# client beside the client, where a sign-in starts it.
if [ -e "$build/tests/standins/driver/KIVdrivert.exe" ]; then
    mkdir -p "$bin/kivdriver/win64"
    cp -f "$build/tests/standins/driver/KIVdrivert.exe" "$bin/kivdriver/win64/"
fi
[ ! -e "$build/tests/standins/nsq/nsqclient.exe" ] ||
    cp -f "$build/tests/standins/nsq/nsqclient.exe" "$bin/"

# ---- deployment and home -------------------------------------------------------------------
certs="$build/certs"
[ -e "$certs/ca.pem" ] || bash tests/standins/make-test-certs.sh "$certs"
host="https://127.0.0.1:$port"
page="$host/page"

# localIp pins the engine and the extraction link to the loopback address; the hosts,
# every web page the client opens and the page the engine fetches to check a port (plain
# HTTP, as the engine fetches it) are the stand-in backend's, whose certificate the test
# CA signs. killScope keeps the client's kills by image name (the start-up's
# "nsqclient.exe" and "KIVdrivert.exe", the engine stop's) inside its own process tree,
# so that programs of those names elsewhere on this machine are left alone.
cat >"$bin/deployment.json" <<JSON
{"localIp": "127.0.0.1",
 "accountHost": "$host",
 "catalogueHostSocks": "$host",
 "catalogueHostHttp": "$host",
 "checkIpUrl": "http://127.0.0.1:$checkport/json",
 "officalWebSit": "$page/site",
 "documentationUrl": "$page/docs",
 "videoTutorial": "$page/video",
 "userCenterUrl": "$page/user",
 "helpUrl": "$page/help",
 "rechargeUrl": "$page/pricing",
 "telegramUrl": "$page/telegram",
 "countryCodeUrl": "$page/country-codes",
 "policyUrl": "$page/policy",
 "referralUrl": "$page/referral",
 "extraCaFile": "$(cd "$certs" && pwd)/ca.pem",
 "killScope": "ownTree"}
JSON

# The demo account's credentials as an older version stored them, in the clear, and a
# range of local ports for the engine to bind lines to: the client reads them, signs in
# by itself, starts the engine on that range and protects the credentials when it next
# saves the file. A range set for this run replaces the stored one.
home=$(cd "$build" && pwd)/home
config="$home/Documents/KIV_Config"
mkdir -p "$config"
startport=${KIV_RUN_START_PORT:-40000}
portcount=${KIV_RUN_PORT_COUNT:-100}
if [ ! -e "$config/proxy.json" ] && [ "${KIV_RUN_SEED:-1}" != 0 ]; then
    printf '{"username":"demo@kiv.test","password":"demo-pass-2024","startPort":%d,"portNum":%d}\n' \
        "$startport" "$portcount" >"$config/proxy.json"
elif [ -e "$config/proxy.json" ] && { [ -n "${KIV_RUN_START_PORT:-}" ] || [ -n "${KIV_RUN_PORT_COUNT:-}" ]; }; then
    python3 - "$config/proxy.json" "${KIV_RUN_START_PORT:-}" "${KIV_RUN_PORT_COUNT:-}" <<'PY' ||
import json, sys
path, start, count = sys.argv[1:4]
with open(path, encoding="utf-8") as f:
    settings = json.load(f)
if start:
    settings["startPort"] = int(start)
if count:
    settings["portNum"] = int(count)
with open(path, "w", encoding="utf-8") as f:
    json.dump(settings, f, ensure_ascii=False)
PY
        echo "run.sh: the port range was not stored (is $config/proxy.json damaged?)" >&2
fi

# ---- start ---------------------------------------------------------------------------------
"$bin/kiv-standin-backend" --port "$port" --check-port "$checkport" --cert "$certs/server.pem" \
    --key "$certs/server.key" --demo "${KIV_DEMO:-}" &
backend=$!
run_record "$record" backend "$backend"

client=""
# Ctrl-C or a kill of this script ends the client the way "Quit" does.
trap '[ -z "$client" ] || kill -TERM "$client" 2>/dev/null || true' INT TERM HUP

# The client's first check-IP request goes out at once.
for _ in $(seq 100); do
    (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break
    if ! kill -0 "$backend" 2>/dev/null; then
        echo "run.sh: the stand-in backend did not start (port $port or $checkport in use?" \
            "KIV_RUN_BACKEND_PORT and KIV_RUN_CHECK_PORT choose others)" >&2
        exit 1
    fi
    sleep 0.1
done

# A runtime folder of its own too: the single-instance lock and peer live there, so the
# demo neither raises nor waits for a client that this machine's user runs.
runtime="$home/.runtime"
mkdir -p "$runtime"
chmod 0700 "$runtime"
export XAUTHORITY=${XAUTHORITY:-$HOME/.Xauthority}
HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
    XDG_RUNTIME_DIR="$runtime" setsid "$bin/kiv-s5-proxy" "$@" &
client=$!
run_record "$record" client "$client"
status=0
until wait "$client"; do
    status=$?
    kill -0 "$client" 2>/dev/null || break
done
exit "$status"
