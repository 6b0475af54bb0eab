#!/usr/bin/env bash
# Runs one test in a network namespace of its own: own-network.sh PROGRAM [ARGS...]
# A test that starts the real program meets the program's fixed port ranges (the engine's
# API ports from 4000 or from the unprivileged start, the NSQ client's from 3000, the
# program port from 19000), which every program of this machine shares: two programs that
# start side by side, in this run or in another one, can pick the same port. In a namespace
# of its own the loopback interface, and so every port on it, belongs to this test alone.
# Where no namespace can be made (no privilege for it), the program runs as it is, with
# KIV_TEST_OWN_NETWORK=0, and the test falls back to its machine-wide start lock.
set -u
if unshare --net -- true 2>/dev/null; then
    # unshare execs the command in place, so a stop signal reaches the test itself.
    exec unshare --net -- bash -c \
        'ip link set lo up || { echo "own-network.sh: no loopback interface" >&2; exit 1; }
         export KIV_TEST_OWN_NETWORK=1
         exec "$@"' own-network "$@"
fi
export KIV_TEST_OWN_NETWORK=0
exec "$@"
