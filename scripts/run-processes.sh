# shellcheck shell=bash
# The processes of the run command (scripts/run.sh sources this file): what it starts is
# recorded by pid and start time, so that a pid taken again by another program is never
# ended, and ended at the run's end, or by the next run when this one could not (the
# terminal closed, a kill -9).
#
# The record holds one line per process: "run PID START" (the run command itself),
# "backend PID START" and "client PID START". The client runs in a session of its own
# (setsid): what it starts without detaching (the engine library's servers) stays in that
# session, also after the client itself was killed, and ends with it. What the client
# starts detached (its tools, the user's own programs from the Program Proxy page) gets a
# session of its own and is not the run command's: the client ends its tools itself, and
# the user's programs are the user's.
#
# Everything here reads /proc with shell builtins only, in one pass for a session, so that
# a machine with many processes costs milliseconds, not a program start per process.

# Sets `fields` to the fields of /proc/PID/stat after the command name (0: state,
# 3: session, 19: start time in clock ticks after boot); false when the process is gone.
run_stat_fields() {
    local line
    { read -r line <"/proc/$1/stat"; } 2>/dev/null || return 1
    line=${line##*) }
    read -ra fields <<<"$line"
}

# Sets `started` to the start time of process PID, empty when it is gone or a zombie.
run_start_time() {
    started=""
    run_stat_fields "$1" || return 0
    [ "${fields[0]:-}" = Z ] || started=${fields[19]:-}
}

# Appends "KIND PID START" for a process just started to the record file RECORD.
run_record() { # RECORD KIND PID
    local started
    run_start_time "$3"
    echo "$2 $3 $started" >>"$1"
}

# Whether the run command recorded in RECORD still runs (its pid in `running_run`).
run_still_running() { # RECORD
    local kind pid start started
    running_run=""
    [ -f "$1" ] || return 1
    while read -r kind pid start; do
        [ "$kind" = run ] && [ -n "$pid" ] || continue
        run_start_time "$pid"
        if [ -n "$started" ] && [ "$started" = "$start" ]; then
            # shellcheck disable=SC2034 # read by the caller
            running_run=$pid
            return 0
        fi
    done <"$1"
    return 1
}

# Adds "PID START" to `left` for each live process of session SID other than its leader
# that started at or after START (the session id is the leader's pid, which the kernel
# does not hand out again while the session has members).
run_session_members() { # SID START
    local stat pid
    for stat in /proc/[0-9]*/stat; do
        pid=${stat#/proc/}
        pid=${pid%/stat}
        [ "$pid" != "$1" ] || continue
        run_stat_fields "$pid" || continue
        [ "${fields[3]:-}" = "$1" ] && [ "${fields[0]:-}" != Z ] || continue
        [ "${fields[19]:-0}" -ge "$2" ] || continue
        left+=("$pid ${fields[19]}")
    done
}

# "PID START" entries: asked to end (SIGTERM: the client then quits as "Quit" does),
# killed when still running after 3 seconds.
run_end_processes() {
    [ $# -gt 0 ] || return 0
    local entry running started
    for entry in "$@"; do kill -TERM "${entry% *}" 2>/dev/null || true; done
    for _ in $(seq 30); do
        running=0
        for entry in "$@"; do
            run_start_time "${entry% *}"
            [ "$started" != "${entry#* }" ] || running=1
        done
        [ $running -eq 1 ] || return 0
        sleep 0.1
    done
    for entry in "$@"; do
        run_start_time "${entry% *}"
        [ "$started" != "${entry#* }" ] || kill -KILL "${entry% *}" 2>/dev/null || true
    done
}

# Ends what RECORD lists and still runs as itself: the backend, the client and the rest of
# the client's session. Returns true when there was something to end. (A record of an
# earlier version of this command holds "pid PID START" lines, ended the same way, and a
# "token" line, which is ignored.)
run_end_recorded() { # RECORD
    local kind pid start started left=()
    [ -f "$1" ] || return 1
    while read -r kind pid start; do
        [ -n "$start" ] || continue
        case $kind in
        backend | client | pid)
            run_start_time "$pid"
            [ "$started" != "$start" ] || left+=("$pid $start")
            ;;
        *) continue ;;
        esac
        # A live leader of another start time means the pid, and so the session id,
        # belongs to some other program now: its session is not the client's.
        [ "$kind" != client ] || { [ -n "$started" ] && [ "$started" != "$start" ]; } ||
            run_session_members "$pid" "$start"
    done <"$1"
    [ ${#left[@]} -gt 0 ] || return 1
    run_end_processes "${left[@]}"
}
