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
# Each run records the processes it starts, by pid and start time (so that a pid taken
# again by another program is left alone), and a token in the environment of the client,
# which every process the client starts inherits, detached ones too. A run that ended
# without its clean-up (the terminal closed, a kill -9) left them running: they are ended
# here, first asked (SIGTERM: the client then quits as "Quit" does), then killed.
mkdir -p "$build"
record="$build/run-pids"
start_time() { # the start time of a process (clock ticks after boot), empty when gone
    local stat fields
    stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 0
    stat=${stat##*) }
    read -ra fields <<<"$stat"
    echo "${fields[19]}"
}
descendants() { # the processes below a pid, children first
    local pid stat child fields started
    for stat in /proc/[0-9]*/stat; do
        pid=${stat#/proc/}
        pid=${pid%/stat}
        child=$(cat "$stat" 2>/dev/null) || continue
        child=${child##*) }
        read -ra fields <<<"$child"
        [ "${fields[1]}" = "$1" ] || continue
        descendants "$pid"
        started=$(start_time "$pid")
        [ -z "$started" ] || echo "$pid $started"
    done
}
with_token() { # this user's processes whose environment holds the token
    local environ pid started
    for environ in /proc/[0-9]*/environ; do
        pid=${environ#/proc/}
        pid=${pid%/environ}
        [ "$pid" != "$$" ] || continue
        if tr '\0' '\n' 2>/dev/null <"$environ" | grep -qxF "KIV_RUN_TOKEN=$1"; then
            started=$(start_time "$pid")
            [ -z "$started" ] || echo "$pid $started"
        fi
    done
}
end_previous_run() {
    [ -f "$record" ] || return 0
    local kind pid started left=()
    while read -r kind pid started; do
        case $kind in
        token) [ -z "$pid" ] || mapfile -t -O "${#left[@]}" left < <(with_token "$pid") ;;
        pid)
            if [ -n "$pid" ] && [ "$(start_time "$pid")" = "$started" ]; then
                mapfile -t -O "${#left[@]}" left < <(descendants "$pid")
                left+=("$pid $started")
            fi
            ;;
        esac
    done <"$record"
    [ ${#left[@]} -gt 0 ] || return 0
    echo "run.sh: ending the processes left by the previous run" >&2
    end_processes "${left[@]}"
}
end_processes() { # "pid starttime" entries: asked to end, killed after 3 seconds
    [ $# -gt 0 ] || return 0
    local entry running left
    mapfile -t left < <(printf '%s\n' "$@" | sort -u)
    for entry in "${left[@]}"; do kill -TERM "${entry% *}" 2>/dev/null || true; done
    for _ in $(seq 30); do
        running=0
        for entry in "${left[@]}"; do
            [ "$(start_time "${entry% *}")" != "${entry#* }" ] || running=1
        done
        [ $running -eq 1 ] || return 0
        sleep 0.1
    done
    for entry in "${left[@]}"; do
        [ "$(start_time "${entry% *}")" != "${entry#* }" ] || kill -KILL "${entry% *}" 2>/dev/null || true
    done
}
end_previous_run
token="$$-$(start_time $$)-$RANDOM$RANDOM"
echo "token $token" >"$record"
export KIV_RUN_TOKEN=$token

# ---- build ---------------------------------------------------------------------------------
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
echo "pid $backend $(start_time $backend)" >>"$record"

# Everything the demo started ends with the client: the backend, and the client's own
# process group, where the engine (its library form runs inside the client) starts its
# SOCKS5 servers, so that nothing is left behind even when the client ends abnormally.
client=""
cleanup() {
    [ -z "$client" ] || kill -TERM -- "-$client" 2>/dev/null || true
    kill "$backend" 2>/dev/null || true
    wait 2>/dev/null || true
    # What the client started outside its own group and left running (a detached tool).
    local left
    mapfile -t left < <(with_token "$token")
    end_processes "${left[@]}"
}
trap cleanup EXIT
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
echo "pid $client $(start_time $client)" >>"$record"
status=0
until wait "$client"; do
    status=$?
    kill -0 "$client" 2>/dev/null || break
done
exit "$status"
