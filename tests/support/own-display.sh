#!/usr/bin/env bash
# Runs one GUI test on an X server of its own: own-display.sh PROGRAM [ARGS...]
# The server picks a free display number itself (-displayfd), so tests started side by
# side never race for one, and it does not reset when its last client leaves (a shared
# server that resets between two clients drops the one that connects at that moment).
# The server ends with the test, also when the test is stopped or this script is killed.
set -u
dir=$(mktemp -d "${TMPDIR:-/tmp}/kiv-display.XXXXXX") || exit 1
xpid=
tpid=
cleanup() {
    if [ -n "$tpid" ]; then
        kill "$tpid" 2>/dev/null
        wait "$tpid" 2>/dev/null
    fi
    if [ -n "$xpid" ]; then
        kill "$xpid" 2>/dev/null
        wait "$xpid" 2>/dev/null
    fi
    rm -rf "$dir"
}
trap cleanup EXIT
trap 'exit 143' TERM INT HUP

start_server() {
    : >"$dir/display"
    setpriv --pdeathsig TERM Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 1920x1080x24 \
        3>"$dir/display" 2>"$dir/xvfb.log" &
    xpid=$!
    # The number is written once the server accepts clients: 10 s on a quiet machine,
    # stretched by the suite's time scale.
    for _ in $(seq 1 $((100 * ${KIV_TEST_TIME_SCALE:-1}))); do
        if grep -q '^[0-9][0-9]*$' "$dir/display" 2>/dev/null; then
            return 0
        fi
        kill -0 "$xpid" 2>/dev/null || break
        sleep 0.1
    done
    kill "$xpid" 2>/dev/null
    wait "$xpid" 2>/dev/null
    xpid=
    return 1
}

started=no
for _ in 1 2 3; do
    if start_server; then
        started=yes
        break
    fi
done
if [ "$started" != yes ]; then
    echo "own-display.sh: Xvfb did not start" >&2
    cat "$dir/xvfb.log" >&2
    exit 1
fi

export DISPLAY=":$(head -n 1 "$dir/display")"
unset XAUTHORITY
# In the background, so that a stop signal reaches the trap at once.
"$@" &
tpid=$!
wait "$tpid"
rc=$?
tpid=
exit "$rc"
