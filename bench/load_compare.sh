#!/usr/bin/env bash
# Loading a song, our reader beside libsmf (smf_load, a reader in C), each load in a process of
# its own as a user's first open of a song is: nothing warmed by an earlier load, every page of
# the loaded events fresh. For each shape and size it writes one file (load_bench make), then runs
# the two readers alternately, the first of each round taking turns, and keeps each one's best
# time; the file is in the page cache for both. Prints, per file, ns per event for both (both
# divided by the events the file holds, End of track events included) on the clock and in CPU time
# (the process's, the kernel's work for it included: a reader that waits for a CPU on a busy
# machine does not count the wait), our time over libsmf's (the goal is 0.25 or less), the
# resident memory each load added per event (bytes; ours includes the file's bytes, kept for the
# next song), and the load average before and after the file's rounds: a ratio taken on a loaded
# machine is not one taken on a quiet one.
#
#   bench/load_compare.sh [load_bench] [rounds] [shapes...]
#   defaults: build/test/load_bench 7 chords notes corpus
#   ARVELO_BENCH_SIZES: the event counts (default "100000 300000 1000000 2000000")
#   MIDI_CORPUS_DIR: the song folders of the corpus shape, colon-separated (default: the openMSX
#   and mma collections)
set -euo pipefail
cd "$(dirname "$0")/.."

ours=$(realpath "${1:-build/test/load_bench}")
rounds=${2:-7}
shift $(($# > 2 ? 2 : $#))
shapes=("$@")
[ ${#shapes[@]} -gt 0 ] || shapes=(chords notes corpus)
read -r -a sizes <<<"${ARVELO_BENCH_SIZES:-100000 300000 1000000 2000000}"
IFS=: read -r -a folders <<<"${MIDI_CORPUS_DIR:-/usr/share/games/openttd/baseset/openmsx:/usr/share/doc/mma/examples}"

[ -x "$ours" ] || { echo "no load_bench at $ours (build the load_bench target)" >&2; exit 1; }
pkg-config --exists smf || { echo "libsmf is not installed (Debian package libsmf-dev)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cc -O2 -o "$work/load_smf" bench/load_smf.c $(pkg-config --cflags --libs smf)

loadavg() { cut -d' ' -f1-3 /proc/loadavg; }

# Each reader prints "events wall-ns cpu-ns resident-bytes ..."; the best wall and CPU times are
# kept apart, with the resident memory of the run with the best wall time.
best() { # name file reader...
    local name=$1 line wall cpu mem
    shift
    line=$("$@") || exit 1
    read -r _ wall cpu mem _ <<<"$line"
    local -n best_wall=${name}_wall best_cpu=${name}_cpu best_mem=${name}_mem
    if [ -z "$best_wall" ] || ((wall < best_wall)); then best_wall=$wall best_mem=$mem; fi
    if [ -z "$best_cpu" ] || ((cpu < best_cpu)); then best_cpu=$cpu; fi
}

printf '%-7s %9s %9s %9s %6s %9s %9s %6s %6s %6s  %s\n' shape events "ours ns" "smf ns" ratio "ours cpu" "smf cpu" \
    ratio "ours B" "smf B" "load average before / after"
for shape in "${shapes[@]}"; do
    for size in "${sizes[@]}"; do
        file="$work/$shape-$size.mid"
        events=$("$ours" make "$shape" "$size" "$file" "${folders[@]}")
        cat "$file" >/dev/null # into the page cache for both
        before=$(loadavg)
        ours_wall="" ours_cpu="" ours_mem="" smf_wall="" smf_cpu="" smf_mem=""
        for ((r = 0; r < rounds; r++)); do
            if ((r % 2 == 0)); then order=(ours smf); else order=(smf ours); fi
            for who in "${order[@]}"; do
                if [ "$who" = ours ]; then
                    best ours "$ours" read "$file"
                else
                    best smf "$work/load_smf" "$file"
                fi
            done
        done
        awk -v shape="$shape" -v n="$events" -v o="$ours_wall" -v s="$smf_wall" -v oc="$ours_cpu" -v sc="$smf_cpu" \
            -v mo="$ours_mem" -v ms="$smf_mem" -v before="$before" -v after="$(loadavg)" \
            'BEGIN { printf "%-7s %9d %9.1f %9.1f %6.3f %9.1f %9.1f %6.3f %6.1f %6.1f  %s / %s\n", shape, n, o / n, s / n,
                     o / s, oc / n, sc / n, oc / sc, mo / n, ms / n, before, after }'
        rm -f "$file"
    done
done
