#!/usr/bin/env bash
# The whole application on JACK as a user runs it: its CPU and wake-ups per thread, read from the
# kernel, idle and while it plays a song.
#
# For each period size it starts a private jackd (dummy driver, 48 kHz, no real-time unless
# asked) with a peer that has a MIDI input (a recorder, as a synthesizer would be), starts the
# application on it (ARVELO_MIDI_BACKEND=jack) with its window shown on a private Xvfb (or
# offscreen when Xvfb is missing or ARVELO_BENCH_OFFSCREEN=1), lets it settle, then reads each thread's CPU time
# (/proc/<pid>/task/*/schedstat, nanoseconds) and voluntary context switches
# (/proc/<pid>/task/*/status) across the measured seconds:
#   idle          the empty song the application starts with, nothing playing;
#   song loaded   the song opened through File > Open, nothing playing;
#   playing       the same song played with the tool bar's Play button (the mixer open, as at
#                 start-up, and the position and clock displays running).
# The last two need a window manager and a way to type and click (openbox and xdotool): without
# them, or offscreen, only the idle figures are taken. That the song played is checked on the peer,
# which must have received messages.
#
# Beside the application it measures two floors, what any program pays for the same work:
#   the JACK floor    a client with one MIDI output linked to the peer, whose callback only clears
#                     its buffer (woken every period, as the application's JACK thread is);
#   the window floor  while the song plays, a plain Qt window on the same display with two fields
#                     on a tool bar, one changing every 100 ms and one every sixteenth note, as the
#                     clock and position displays do (window_floor, built beside the application;
#                     ARVELO_BENCH_SIXTEENTH_MS, default 125, is the song's sixteenth: the default
#                     song plays at 120 beats per minute).
#
# While it plays it also reads how far each note the peer received lies from the song's own time
# for it, by the peer's frame stamps (blackbox_timing, built beside the application): p50 / p99 /
# max once the start and the constant latency are taken out, and what is missing.
#
#   bench/cpu_bench.sh [application] [seconds] [periods...]
#   defaults: build/test/arvelo 20 256 1024
#   ARVELO_BENCH_SONG: the song (default: the first openMSX song of the system)
set -euo pipefail
cd "$(dirname "$0")/.."

app=$(realpath "${1:-build/test/arvelo}")
seconds=${2:-20}
shift $(($# > 2 ? 2 : $#))
periods=("$@")
[ ${#periods[@]} -gt 0 ] || periods=(256 1024)
settle=${ARVELO_BENCH_SETTLE:-5}
# ARVELO_BENCH_REALTIME=1 runs the server, and so every client's process thread, with real-time
# priority, as a musician's JACK runs (the machine must allow it); by default neither has it.
realtime=--no-realtime
[ "${ARVELO_BENCH_REALTIME:-0}" != 1 ] || realtime=--realtime

[ -x "$app" ] || { echo "no application at $app (build the arvelo target)" >&2; exit 1; }
[ -x /usr/bin/jackd ] || { echo "jackd is not installed (Debian package jackd2)" >&2; exit 1; }

# One JACK server at a time on the machine, as the tests run theirs: wait for the lock they take.
exec 8>>/tmp/arvelo-jack-tests.lock
flock 8

work=$(mktemp -d)
pids=()
# The server first: a server stopped after one of its clients was killed keeps its entry in
# JACK's table of servers (which holds eight), and after a few runs no server can start.
cleanup() {
    for ((i = 0; i < ${#pids[@]}; ++i)); do
        kill "${pids[i]}" 2>/dev/null || true
        wait "${pids[i]}" 2>/dev/null || true
    done
    pids=()
}
xvfb=""
wm=""
trap 'cleanup; [ -z "$wm" ] || kill "$wm" 2>/dev/null; [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null; rm -rf "$work"' EXIT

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
song=${ARVELO_BENCH_SONG:-$(ls /usr/share/games/openttd/baseset/openmsx/*.mid 2>/dev/null | head -1)}
can_play=0
if [ -n "$display" ] && [ -n "$song" ] && command -v openbox >/dev/null && command -v xdotool >/dev/null; then
    DISPLAY="$display" openbox >/dev/null 2>&1 &
    wm=$!
    can_play=1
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

# The floor: a JACK client with one MIDI output linked to the peer, as the application's is, whose
# process callback only clears its port's buffer (what every MIDI output must do each period), so
# what it costs is what any such client pays for being woken every period.
# Builds the C program on standard input against libjack as $work/$1 and prints its path; prints
# nothing when there is no C compiler or no JACK header, or it does not build.
build_jack_client() {
    if ! command -v cc >/dev/null || [ ! -f /usr/include/jack/jack.h ]; then
        cat >/dev/null
        return 0
    fi
    cat >"$work/$1.c"
    if cc -O2 -o "$work/$1" "$work/$1.c" -ljack 2>/dev/null; then
        echo "$work/$1"
    fi
}

floor=$(build_jack_client floor <<'FLOOR'
#include <jack/jack.h>
#include <jack/midiport.h>
#include <unistd.h>
static jack_port_t* port;
static int process(jack_nframes_t frames, void* arg)
{
    (void)arg;
    jack_midi_clear_buffer(jack_port_get_buffer(port, frames));
    return 0;
}
int main(void)
{
    jack_client_t* client = jack_client_open("arvelo-bench-floor", JackNoStartServer, NULL);
    if (client == NULL)
        return 1;
    port = jack_port_register(client, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    jack_set_process_callback(client, process, NULL);
    if (port == NULL || jack_activate(client) != 0)
        return 1;
    jack_connect(client, jack_port_name(port), "midi-monitor:input");
    for (;;)
        pause();
}
FLOOR
)

blackbox=$(dirname "$app")/blackbox_timing
[ -x "$blackbox" ] || blackbox=""
window_floor=$(dirname "$app")/window_floor
[ -x "$window_floor" ] || window_floor=""
sixteenth_ms=${ARVELO_BENCH_SIXTEENTH_MS:-125}

# The peer: a client named as jack_midi_dump names itself, with one MIDI input, that writes each
# message it receives as "frame: bytes" with the message's own frame on JACK's frame clock, and a
# line "xrun" for each of the server's xruns. (jack_midi_dump's -a counts the frames it processed
# instead, and so loses the periods that the dummy driver skips when it falls behind, which reads
# as messages a period early.) Without a C compiler, jack_midi_dump is the peer and no timing is
# read.
peer=$(build_jack_client peer <<'PEER'
#include <jack/jack.h>
#include <jack/midiport.h>
#include <jack/ringbuffer.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>
struct received {
    jack_nframes_t frame;
    unsigned char size;
    unsigned char bytes[3];
};
static jack_client_t* client;
static jack_port_t* port;
static jack_ringbuffer_t* ring;
static volatile int xruns;
static int xrun(void* arg)
{
    (void)arg;
    __atomic_add_fetch(&xruns, 1, __ATOMIC_RELAXED);
    return 0;
}
static int process(jack_nframes_t frames, void* arg)
{
    (void)arg;
    void* buffer = jack_port_get_buffer(port, frames);
    const jack_nframes_t start = jack_last_frame_time(client);
    const unsigned count = jack_midi_get_event_count(buffer);
    for (unsigned i = 0; i < count; ++i) {
        jack_midi_event_t event;
        if (jack_midi_event_get(&event, buffer, i) != 0)
            continue;
        struct received r = {start + event.time, event.size > 3 ? 3 : (unsigned char)event.size, {0}};
        memcpy(r.bytes, event.buffer, r.size);
        if (jack_ringbuffer_write_space(ring) >= sizeof r)
            jack_ringbuffer_write(ring, (const char*)&r, sizeof r);
    }
    return 0;
}
int main(void)
{
    client = jack_client_open("midi-monitor", JackNoStartServer, NULL);
    if (client == NULL)
        return 1;
    ring = jack_ringbuffer_create(1 << 20);
    port = jack_port_register(client, "input", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    jack_set_process_callback(client, process, NULL);
    jack_set_xrun_callback(client, xrun, NULL);
    if (ring == NULL || port == NULL || jack_activate(client) != 0)
        return 1;
    setvbuf(stdout, NULL, _IOLBF, 0);
    int told = 0;
    for (;;) {
        for (const int now = __atomic_load_n(&xruns, __ATOMIC_RELAXED); told < now; ++told)
            printf("xrun\n");
        struct received r;
        while (jack_ringbuffer_read_space(ring) >= sizeof r) {
            jack_ringbuffer_read(ring, (char*)&r, sizeof r);
            printf("%u:", r.frame);
            for (unsigned i = 0; i < r.size; ++i)
                printf(" %02x", r.bytes[i]);
            printf("\n");
        }
        usleep(50000);
    }
}
PEER
)

# The CPU and wake-ups of each thread of $2 over $seconds seconds, under the heading $1; and of
# the whole of $3 (the peer), $4 (the JACK floor) and $5 (the window floor), beside it.
measure() {
    snapshot "$3" >"$work/peer-before"
    [ -z "${4:-}" ] || snapshot "$4" >"$work/floor-before"
    [ -z "${5:-}" ] || snapshot "$5" >"$work/wfloor-before"
    snapshot "$2" >"$work/before"
    local start end
    start=$(date +%s.%N)
    sleep "$seconds"
    snapshot "$2" >"$work/after"
    snapshot "$3" >"$work/peer-after"
    [ -z "${4:-}" ] || snapshot "$4" >"$work/floor-after"
    [ -z "${5:-}" ] || snapshot "$5" >"$work/wfloor-after"
    end=$(date +%s.%N)
    echo "  $1 (load $(cut -d' ' -f1-3 /proc/loadavg))"
    awk -v elapsed="$(echo "$end - $start" | bc)" '
        NR == FNR { ns[$1] = $3; vol[$1] = $4; nonvol[$1] = $5; next }
        {
            dns = $3 - ns[$1]; dvol = $4 - vol[$1]; dnon = $5 - nonvol[$1]
            if (!($1 in ns)) { dns = $3; dvol = $4; dnon = $5 }
            cpu = dns / 1e9 / elapsed * 100
            tcpu += cpu; twake += dvol / elapsed; tnon += dnon / elapsed
            if (cpu >= 0.005 || dvol > 0)
                printf "    %-8s %-18s %7.3f %% %9.1f wake-ups/s %7.1f preempted/s\n", $1, $2, cpu, dvol / elapsed, dnon / elapsed
        }
        END { printf "    %-27s %7.3f %% %9.1f wake-ups/s %7.1f preempted/s\n", "whole process", tcpu, twake, tnon }
    ' "$work/before" "$work/after"
    whole() {
        awk -v elapsed="$(echo "$end - $start" | bc)" -v who="$1" '
            NR == FNR { ns[$1] = $3; vol[$1] = $4; next }
            ($1 in ns) { cpu += ($3 - ns[$1]) / 1e9 / elapsed * 100; wake += ($4 - vol[$1]) / elapsed }
            END { printf "    %-27s %7.3f %% %9.1f wake-ups/s\n", who, cpu, wake }
        ' "$2" "$3"
    }
    whole "the peer (a recorder)" "$work/peer-before" "$work/peer-after"
    [ -z "${4:-}" ] || whole "the JACK floor" "$work/floor-before" "$work/floor-after"
    [ -z "${5:-}" ] || whole "the window floor" "$work/wfloor-before" "$work/wfloor-after"
}

echo "application: $app"
echo "display: ${display:-offscreen}; $seconds s measured after $settle s; song: $([ "$can_play" = 1 ] && echo "$song" || echo "none (idle only)")"
echo "load before: $(uptime)"
for period in "${periods[@]}"; do
    server="arvelo-cpu-bench-$$-$period"
    /usr/bin/jackd -n "$server" "$realtime" -d dummy -r 48000 -p "$period" >/dev/null 2>&1 &
    pids+=($!)
    for _ in $(seq 100); do
        JACK_DEFAULT_SERVER=$server jack_lsp >/dev/null 2>&1 && break
        sleep 0.1
    done
    if [ -n "$peer" ]; then
        JACK_DEFAULT_SERVER=$server "$peer" >"$work/peer-$period.log" 2>&1 &
    else
        JACK_DEFAULT_SERVER=$server stdbuf -oL jack_midi_dump >"$work/peer-$period.log" 2>&1 &
    fi
    peer_pid=$!
    pids+=("$peer_pid")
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
    # After the application has chosen its ports, so that it plays to the peer.
    floor_pid=""
    if [ -n "$floor" ]; then
        JACK_DEFAULT_SERVER=$server "$floor" >/dev/null 2>&1 &
        floor_pid=$!
        pids+=("$floor_pid")
        sleep 1
    fi
    echo
    echo "JACK $period frames ($(awk -v p="$period" 'BEGIN {printf "%.1f", 48000 / p}') periods/s)"
    measure "idle" "$app_pid" "$peer_pid" "$floor_pid"
    if [ "$can_play" = 1 ]; then
        # File > Open, the song's path, then Play (the first button after Record on the tool bar
        # of a main window that the window manager placed at the top left).
        export DISPLAY="$display"
        xdotool key --delay 150 Return
        sleep 1
        xdotool key --delay 150 alt+f o
        sleep 1.5
        xdotool type --delay 10 "$song"
        xdotool key Return
        sleep 3
        measure "song loaded: $(basename "$song")" "$app_pid" "$peer_pid" "$floor_pid"
        before=$(grep -vc '^xrun' "$work/peer-$period.log" || true)
        xruns_before=$(grep -c '^xrun' "$work/peer-$period.log" || true)
        xdotool mousemove 306 58 click 1
        wfloor_pid=""
        if [ -n "$window_floor" ]; then
            (cd "$work" && exec env -u QT_QPA_PLATFORM DISPLAY="$display" "$window_floor" "$sixteenth_ms") \
                >/dev/null 2>&1 &
            wfloor_pid=$!
            pids+=("$wfloor_pid")
        fi
        sleep 2
        measure "playing" "$app_pid" "$peer_pid" "$floor_pid" "$wfloor_pid"
        after=$(grep -vc '^xrun' "$work/peer-$period.log" || true)
        xruns_after=$(grep -c '^xrun' "$work/peer-$period.log" || true)
        echo "  the peer received $((after - before)) messages while it played$([ -z "$peer" ] || echo \
            ", with $((xruns_after - xruns_before)) xruns of the server")"
        [ "$after" -gt "$before" ] || echo "  (nothing reached the peer: the song did not play, the figures are not of playing)"
        if [ -n "$blackbox" ] && [ -n "$peer" ] && [ "$after" -gt "$before" ]; then
            echo "  timing at the peer: $("$blackbox" "$song" "$work/peer-$period.log" 48000 2>&1)"
        fi
        unset DISPLAY
    fi
    cleanup
done
echo
echo "load after: $(uptime)"
