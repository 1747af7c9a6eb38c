#!/usr/bin/env bash
# The whole application sitting idle on JACK: its CPU and wake-ups per thread, read from the kernel.
#
# For each period size it starts a private jackd (dummy driver, 48 kHz, no real-time) with a peer
# that has a MIDI input (jack_midi_dump, as a synthesizer would be), starts the application on it
# (ARVELO_MIDI_BACKEND=jack) with its window shown on a private Xvfb (or offscreen when Xvfb is
# missing or ARVELO_BENCH_OFFSCREEN=1), lets it settle, then reads each thread's CPU time
# (/proc/<pid>/task/*/schedstat, nanoseconds) and voluntary context switches
# (/proc/<pid>/task/*/status) across the measured seconds.
#
#   bench/cpu_bench.sh [application] [seconds] [periods...]
#   defaults: build/test/arvelo 20 256 1024
set -euo pipefail
cd "$(dirname "$0")/.."

app=$(realpath "${1:-build/test/arvelo}")
seconds=${2:-20}
shift $(($# > 2 ? 2 : $#))
periods=("$@")
[ ${#periods[@]} -gt 0 ] || periods=(256 1024)
settle=${ARVELO_BENCH_SETTLE:-5}

[ -x "$app" ] || { echo "no application at $app (build the arvelo target)" >&2; exit 1; }
[ -x /usr/bin/jackd ] || { echo "jackd is not installed (Debian package jackd2)" >&2; exit 1; }

work=$(mktemp -d)
pids=()
cleanup() {
    for ((i = ${#pids[@]} - 1; i >= 0; --i)); do
        kill "${pids[i]}" 2>/dev/null || true
        wait "${pids[i]}" 2>/dev/null || true
    done
    pids=()
}
xvfb=""
trap 'cleanup; [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null; rm -rf "$work"' EXIT

display=""
if [ "${ARVELO_BENCH_OFFSCREEN:-0}" != 1 ] && command -v Xvfb >/dev/null; then
    Xvfb -displayfd 9 -screen 0 1280x1024x24 -nolisten tcp 9>"$work/display" 2>/dev/null &
    xvfb=$!
    for _ in $(seq 100); do
        [ -s "$work/display" ] && break
        sleep 0.1
    done
    display=":$(tr -d '\n' <"$work/display")"
fi

# Each thread of $1: "tid comm nanoseconds voluntary nonvoluntary", one a line.
snapshot() {
    local task tid comm ns vol nonvol
    for task in /proc/"$1"/task/*; do
        tid=${task##*/}
        comm=$(tr ' ' '_' 2>/dev/null <"$task/comm") || continue
        ns=$(cut -d' ' -f1 "$task/schedstat" 2>/dev/null) || continue
        vol=$(awk '/^voluntary_ctxt_switches/ {print $2}' "$task/status" 2>/dev/null) || continue
        nonvol=$(awk '/^nonvoluntary_ctxt_switches/ {print $2}' "$task/status" 2>/dev/null) || continue
        echo "$tid $comm $ns $vol $nonvol"
    done
}

echo "application: $app"
echo "display: ${display:-offscreen}, idle (empty song, nothing playing), $seconds s measured after $settle s"
echo "load before: $(uptime)"
for period in "${periods[@]}"; do
    server="arvelo-cpu-bench-$$-$period"
    /usr/bin/jackd -n "$server" --no-realtime -d dummy -r 48000 -p "$period" >/dev/null 2>&1 &
    pids+=($!)
    for _ in $(seq 100); do
        JACK_DEFAULT_SERVER=$server jack_lsp >/dev/null 2>&1 && break
        sleep 0.1
    done
    JACK_DEFAULT_SERVER=$server jack_midi_dump >/dev/null 2>&1 &
    pids+=($!)
    sleep 0.5
    mkdir -p "$work/run-$period"
    if [ -n "$display" ]; then
        (cd "$work/run-$period" && exec env -u QT_QPA_PLATFORM DISPLAY="$display" ARVELO_MIDI_BACKEND=jack \
            JACK_DEFAULT_SERVER="$server" ALSOFT_DRIVERS=null "$app") >"$work/app-$period.log" 2>&1 &
    else
        (cd "$work/run-$period" && exec env QT_QPA_PLATFORM=offscreen ARVELO_MIDI_BACKEND=jack \
            JACK_DEFAULT_SERVER="$server" ALSOFT_DRIVERS=null "$app") >"$work/app-$period.log" 2>&1 &
    fi
    app_pid=$!
    pids+=("$app_pid")
    sleep "$settle"
    if ! kill -0 "$app_pid" 2>/dev/null; then
        echo "the application exited at start:" >&2
        cat "$work/app-$period.log" >&2
        exit 1
    fi
    snapshot "$app_pid" >"$work/before"
    start=$(date +%s.%N)
    sleep "$seconds"
    snapshot "$app_pid" >"$work/after"
    end=$(date +%s.%N)
    echo
    echo "JACK $period frames ($(awk -v p="$period" 'BEGIN {printf "%.1f", 48000 / p}') periods/s), load: $(uptime | sed 's/.*load average: //')"
    awk -v elapsed="$(echo "$end - $start" | bc)" '
        NR == FNR { ns[$1] = $3; vol[$1] = $4; nonvol[$1] = $5; next }
        {
            dns = $3 - ns[$1]; dvol = $4 - vol[$1]; dnon = $5 - nonvol[$1]
            if (!($1 in ns)) { dns = $3; dvol = $4; dnon = $5 }
            cpu = dns / 1e9 / elapsed * 100
            tcpu += cpu; twake += dvol / elapsed; tnon += dnon / elapsed
            if (cpu >= 0.005 || dvol > 0)
                printf "  %-8s %-18s %7.3f %% %9.1f wake-ups/s %7.1f preempted/s\n", $1, $2, cpu, dvol / elapsed, dnon / elapsed
        }
        END { printf "  %-27s %7.3f %% %9.1f wake-ups/s %7.1f preempted/s\n", "whole process", tcpu, twake, tnon }
    ' "$work/before" "$work/after"
    cleanup
done
echo
echo "load after: $(uptime)"
