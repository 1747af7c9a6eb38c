#!/usr/bin/env bash
# Installs what is missing, builds and runs every test: a plain build, then once under
# AddressSanitizer + UndefinedBehaviorSanitizer, then the headless tests and the cross-thread window
# test under ThreadSanitizer, the fuzzers for a bounded time, clang-tidy and clang-format. Any
# failing test, sanitizer report or finding fails the script. At its end, passed or failed, it
# prints the time each stage took.
set -euo pipefail
cd "$(dirname "$0")/.."

# Each stage's name and seconds, printed when the script ends.
stage_names=() stage_seconds=() stage_start=$SECONDS
stage() {
  local now=$SECONDS
  if [ ${#stage_names[@]} -gt 0 ]; then stage_seconds+=($((now - stage_start))); fi
  stage_names+=("$1")
  stage_start=$now
  echo "=== $1 ==="
}
print_times() {
  local status=$? i
  [ ${#stage_names[@]} -gt ${#stage_seconds[@]} ] && stage_seconds+=($((SECONDS - stage_start)))
  echo "=== times (${SECONDS} s in all, $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)) ==="
  for i in "${!stage_names[@]}"; do
    printf '%6d s  %s\n' "${stage_seconds[$i]}" "${stage_names[$i]}"
  done
  [ $status -eq 0 ] || echo "FAILED in: ${stage_names[-1]}"
}
trap print_times EXIT

stage "packages"
scripts/install-deps.sh --tests
jobs=$(nproc)
# The compiler cache, when installed, spares a second run the compiles whose sources did not change.
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
export QT_QPA_PLATFORM=offscreen ALSOFT_DRIVERS=null
# Real MIDI files written by other programs, for the corpus test (openttd-openmsx, and the songs of
# mma, most of which carry system-exclusive messages); folders separated by ':'.
export MIDI_CORPUS_DIR=/usr/share/games/openttd/baseset/openmsx:/usr/share/doc/mma/examples
supp="$PWD/tests/support"

# The include graph of src/ and its layering: nothing includes upwards, and the windows' folders
# meet only through src/services.
stage "include graph"
scripts/include-graph.sh

run_suite() { # name, extra cmake args..., then "--" and ctest args
  local name=$1; shift
  local cmake_args=() ctest_args=()
  while [ $# -gt 0 ] && [ "$1" != "--" ]; do cmake_args+=("$1"); shift; done
  [ $# -gt 0 ] && shift
  ctest_args=("$@")
  stage "$name build"
  cmake -S . -B "build/$name" -G Ninja "${launcher[@]}" "${cmake_args[@]}" >/dev/null
  cmake --build "build/$name" -j "$jobs"
  stage "$name tests"
  ctest --test-dir "build/$name" --output-on-failure -j "$jobs" "${ctest_args[@]}"
}

# Line tables only (-g1) instead of full debug information: every stack trace, a sanitizer's too,
# still names its file and line, and the Qt and GoogleTest sources compile in about half the time.
lines_release=(-DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG")
lines_debug=(-DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1)

run_suite test "${lines_release[@]}"

ASAN_OPTIONS="abort_on_error=1:detect_leaks=1:strict_init_order=1" \
LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0" \
UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1" \
run_suite asan "${lines_debug[@]}" -DARVELO_SANITIZE=address -DARVELO_BENCHMARKS=OFF

# One TSan build for the headless tests and the cross-thread window test (commands posted into a
# window from other threads), which needs Qt's platform layer: Qt itself is not instrumented, see
# tests/support/tsan.supp. It leaves out the windows, which no test under TSan runs (a build folder
# of an older, headless TSan build is told to build Qt's layer again).
tsan_options="halt_on_error=1:second_deadlock_stack=1:suppressions=$supp/tsan.supp"
TSAN_OPTIONS=$tsan_options run_suite tsan "${lines_release[@]}" -DARVELO_SANITIZE=thread -DARVELO_HEADLESS_ONLY=OFF \
  -DARVELO_WINDOWS=OFF -DARVELO_BENCHMARKS=OFF -- -L tsan
stage "tsan cross-thread window test"
ARVELO_MIDI_BACKEND=virtual TSAN_OPTIONS=$tsan_options \
  build/tsan/platform_ui_tests --gtest_filter='Command.*:CommandPort.*'

# The readers under libFuzzer, each for a bounded time; any finding fails.
stage "fuzz build"
cmake -S . -B build/fuzz -G Ninja "${launcher[@]}" "${lines_release[@]}" -DCMAKE_CXX_COMPILER=clang++-14 \
  -DARVELO_FUZZ=ON -DARVELO_HEADLESS_ONLY=ON -DARVELO_BENCHMARKS=OFF >/dev/null
cmake --build build/fuzz --target fuzz_targets -j "$jobs"
# The fuzz targets, like the model's programs, load no MIDI service library (JACK, ALSA, RtMidi).
ctest --test-dir build/fuzz --output-on-failure --no-tests=error -R '^fuzz_targets_link_no_midi_service$'
mkdir -p build/fuzz/corpus
seeds=(build/fuzz/corpus)
IFS=: read -r -a corpus_dirs <<<"$MIDI_CORPUS_DIR"
for d in "${corpus_dirs[@]}"; do [ -d "$d" ] && seeds+=("$d"); done
# Only the fuzzer's own options: the sanitizer settings of the suites above do not apply here, and
# -timeout makes a hang a finding well before the job's own time limit.
fuzz_opts=(-artifact_prefix=build/fuzz/ -max_len=65536 -rss_limit_mb=2048 -timeout=60 -print_final_stats=1)
# One fuzz target for a bounded time, its output in build/fuzz/<target>.log: title, seconds, target,
# then its seed folders.
fuzz_run() {
  local title=$1 seconds=$2 target=$3 start=$SECONDS status=0
  shift 3
  env -u ASAN_OPTIONS -u LSAN_OPTIONS -u UBSAN_OPTIONS \
    "build/fuzz/$target" "${fuzz_opts[@]}" -max_total_time="$seconds" "$@" >"build/fuzz/$target.log" 2>&1 ||
    status=$?
  echo "--- $title fuzz run ($seconds s): exit status $status after $((SECONDS - start)) s" >>"build/fuzz/$target.log"
  return $status
}
# The runs go as many at a time as there are cores, so that each has a core for its whole time and
# none is shortened. fuzz_start starts one (its logs, "--", then the command) once a core is free; a
# run's logs are shown when it ends, and any finding fails the stage once every run has ended.
declare -A fuzz_logs=()
fuzz_failed=0
fuzz_wait_one() {
  local pid log status=0
  wait -n -p pid "${!fuzz_logs[@]}" || status=$?
  # The logs' names hold no spaces; a run after a failed one in the same job has none.
  for log in ${fuzz_logs[$pid]}; do
    if [ -f "$log" ]; then cat "$log"; fi
  done
  unset "fuzz_logs[$pid]"
  [ "$status" -eq 0 ] || fuzz_failed=1
}
fuzz_start() {
  local logs=()
  while [ "$1" != "--" ]; do logs+=("build/fuzz/$1.log"); shift; done
  shift
  rm -f "${logs[@]}"
  while [ ${#fuzz_logs[@]} -ge "$jobs" ]; do fuzz_wait_one; done
  "$@" &
  fuzz_logs[$!]="${logs[*]}"
}
stage "fuzz runs ($jobs at a time)"
# The sequence reader, then the writer's round trip (read -> write -> read -> write) for a shorter
# time on the same seeds and on what the reader's run added to the corpus.
reader_then_round_trip() {
  fuzz_run "sequence reader" 60 sequence_reader_fuzz "${seeds[@]}" &&
    fuzz_run "round-trip" 30 sequence_roundtrip_fuzz "${seeds[@]}"
}
fuzz_start sequence_reader_fuzz sequence_roundtrip_fuzz -- reader_then_round_trip
# The drum pattern reader, seeded with a pattern of two notes.
mkdir -p build/fuzz/dpf-corpus
printf 'MDrm\0\0\0\6\0\1\0\1\1\340MTrk\0\0\0\24\0\231#d\167\211#@\0\231&Z\167\211&@\0\377/\0' \
  >build/fuzz/dpf-corpus/two-notes.dpf
fuzz_start dpf_reader_fuzz -- fuzz_run "drum pattern" 20 dpf_reader_fuzz build/fuzz/dpf-corpus
# The system-exclusive (.syx) reader, on a corpus of its own and the MIDI files' messages.
mkdir -p build/fuzz/syx-corpus
fuzz_start syx_reader_fuzz -- fuzz_run "syx" 20 syx_reader_fuzz build/fuzz/syx-corpus "${seeds[@]:1}"
# The profile reader (read, write one key, read back), seeded with a profile of both kinds of value
# and one edited by hand (comments, blanks, CR LF, an escape, no line end at the end).
mkdir -p build/fuzz/profile-corpus
printf '; Arvelo Sequencer profile\n["Connections"]\n"Input Port" = "MPU-401 Out  "\n"Patch Range" = 0\n' \
  >build/fuzz/profile-corpus/two-keys.ini
printf '# c\r\n\n  [ "A" ]  \n; x\n\t"k"=-1   \r\n["B"]\n"t" = "\\x41"' >build/fuzz/profile-corpus/by-hand.ini
fuzz_start profile_text_fuzz -- fuzz_run "profile" 20 profile_text_fuzz build/fuzz/profile-corpus
# The wave reader (through libsndfile), seeded with a short 8-bit mono wave.
mkdir -p build/fuzz/wave-corpus
printf 'RIFF\050\0\0\0WAVEfmt \020\0\0\0\1\0\1\0\042\126\0\0\042\126\0\0\1\0\010\0data\4\0\0\0\200\377\200\0' \
  >build/fuzz/wave-corpus/four-samples.wav
fuzz_start wave_reader_fuzz -- fuzz_run "wave" 20 wave_reader_fuzz build/fuzz/wave-corpus
while [ ${#fuzz_logs[@]} -gt 0 ]; do fuzz_wait_one; done
[ "$fuzz_failed" -eq 0 ]

# clang-tidy (the checks in .clang-tidy) over every source under src/, tests/, bench/ and fuzz/,
# with the compile commands of the plain build (the fuzz build's for fuzz/); a source that passed
# before and whose inputs did not change since is not checked again (scripts/tidy.py).
stage "clang-tidy"
scripts/tidy.py -j "$jobs" --build build/test --build build/fuzz

# Formatting last, so that everything above still runs and shows when only the layout is off.
stage "clang-format"
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror
