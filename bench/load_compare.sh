#!/usr/bin/env bash
# Loading a song, our reader beside libsmf (smf_load, a reader in C), each load in a process of
# its own as a user's first open of a song is: nothing warmed by an earlier load, every page of
# the loaded events fresh. For each shape and size it writes one file (load_bench make), then runs
# the two readers alternately, the first of each round taking turns, and keeps each one's best
# time; the file is in the page cache for both. Prints, per file, ns per event for both (both
# divided by the events the file holds, End of track events included), our time over libsmf's
# (the goal is 0.25 or less), the resident memory each load added per event, and the load average
# before and after the file's rounds: a ratio taken on a loaded machine is not one taken on a quiet
# one.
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

# Runs one reader once; prints "nanoseconds resident-bytes".
once() {
    local line
    line=$("$@") || return 1
    echo "$line" | awk '{print $2, $3}'
}

printf '%-7s %9s %12s %12s %7s %11s %11s  %s\n' shape events "ours ns/ev" "smf ns/ev" ratio "ours B/ev" "smf B/ev" \
    "load average before / after"
for shape in "${shapes[@]}"; do
    for size in "${sizes[@]}"; do
        file="$work/$shape-$size.mid"
        events=$("$ours" make "$shape" "$size" "$file" "${folders[@]}")
        cat "$file" >/dev/null # into the page cache for both
        before=$(loadavg)
        best_ours="" best_smf="" mem_ours="" mem_smf=""
        for ((r = 0; r < rounds; r++)); do
            if ((r % 2 == 0)); then order=(ours smf); else order=(smf ours); fi
            for who in "${order[@]}"; do
                if [ "$who" = ours ]; then
                    read -r ns mem <<<"$(once "$ours" read "$file")"
                    if [ -z "$best_ours" ] || ((ns < best_ours)); then best_ours=$ns mem_ours=$mem; fi
                else
                    read -r ns mem <<<"$(once "$work/load_smf" "$file")"
                    if [ -z "$best_smf" ] || ((ns < best_smf)); then best_smf=$ns mem_smf=$mem; fi
                fi
            done
        done
        awk -v shape="$shape" -v n="$events" -v o="$best_ours" -v s="$best_smf" -v mo="$mem_ours" -v ms="$mem_smf" \
            -v before="$before" -v after="$(loadavg)" \
            'BEGIN { printf "%-7s %9d %12.1f %12.1f %7.3f %11.1f %11.1f  %s / %s\n", shape, n, o / n, s / n, o / s,
                     mo / n, ms / n, before, after }'
        rm -f "$file"
    done
done
