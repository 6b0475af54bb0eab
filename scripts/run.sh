#!/usr/bin/env bash
# Installs what is missing, builds the client with the stand-in peers and starts them
# all on this machine: the stand-in backend (HTTPS on 127.0.0.1 with a test CA), the
# stand-in engine beside the client, and the client signed in to the demo account.
# Everything stays on the loopback address and the stand-ins end with the client.
# The client runs with a home of its own under the build folder, so the demo never
# touches the files of this machine's user.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/setup.sh
build=${KIV_RUN_BUILD:-build/run}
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
cmake --build "$build" -j "$(nproc)" --target "${targets[@]}"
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

certs="$build/certs"
[ -e "$certs/ca.pem" ] || bash tests/standins/make-test-certs.sh "$certs"
port=${KIV_RUN_BACKEND_PORT:-18443}
host="https://127.0.0.1:$port"

# localIp pins the engine and the extraction link to the loopback address; the hosts,
# and the page the engine fetches to check a port, point at the stand-in backend, whose
# certificate the test CA signs. killScope keeps the client's kills by image name (the
# start-up's "nsqclient.exe" and "KIVdrivert.exe", the engine stop's) inside its own
# process tree, so that programs of those names elsewhere on this machine are left alone.
cat > "$bin/deployment.json" <<JSON
{"localIp": "127.0.0.1",
 "accountHost": "$host",
 "catalogueHostSocks": "$host",
 "catalogueHostHttp": "$host",
 "checkIpUrl": "$host/api/check_ip",
 "extraCaFile": "$(cd "$certs" && pwd)/ca.pem",
 "killScope": "ownTree"}
JSON

# The demo account's credentials as an older version stored them, in the clear, and a
# range of local ports for the engine to bind lines to: the client reads them, signs in
# by itself, starts the engine on that range and protects the credentials when it next
# saves the file.
home=$(cd "$build" && pwd)/home
config="$home/Documents/KIV_Config"
mkdir -p "$config"
[ -e "$config/proxy.json" ] ||
    printf '{"username":"demo@kiv.test","password":"demo-pass-2024","startPort":40000,"portNum":100}\n' \
        > "$config/proxy.json"

"$bin/kiv-standin-backend" --port "$port" --cert "$certs/server.pem" \
    --key "$certs/server.key" &
backend=$!

# Everything the demo started ends with the client: the backend, and the client's own
# process group, where the engine (its library form runs inside the client) starts its
# SOCKS5 servers, so that nothing is left behind even when the client ends abnormally.
client=""
cleanup() {
    [ -z "$client" ] || kill -TERM -- "-$client" 2>/dev/null || true
    kill "$backend" 2>/dev/null || true
    wait 2>/dev/null || true
}
trap cleanup EXIT
# Ctrl-C or a kill of this script ends the client the way "Quit" does.
trap '[ -z "$client" ] || kill -TERM "$client" 2>/dev/null || true' INT TERM HUP

# The client's first check-IP request goes out at once.
for _ in $(seq 100); do
    (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break
    if ! kill -0 "$backend" 2>/dev/null; then
        echo "run.sh: the stand-in backend did not start (port $port in use?" \
            "KIV_RUN_BACKEND_PORT chooses another)" >&2
        break
    fi
    sleep 0.1
done

export XAUTHORITY=${XAUTHORITY:-$HOME/.Xauthority}
HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
    setsid "$bin/kiv-s5-proxy" "$@" &
client=$!
status=0
until wait "$client"; do
    status=$?
    kill -0 "$client" 2>/dev/null || break
done
exit "$status"
