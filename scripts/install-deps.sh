#!/usr/bin/env bash
# Installs the Debian packages that building and running the application need, and with --tests
# also those that the tests, sanitizers, fuzzers, benchmarks and static checks need; does nothing
# when all are present. Needs root, or sudo, for apt-get.
set -euo pipefail
# Building (Release) and running the application.
packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev libxkbcommon-dev libqt6svg6
  librtmidi-dev libasound2-dev libjack-jackd2-dev
  libopenal-dev libsndfile1-dev
)
# scripts/test.sh: the test frameworks, a JACK server for the JACK tests, a display server and
# window manager for the tests and benchmarks that open windows, the songs of the corpus tests,
# a reader of another program (Python's mido) that checks what a save wrote, clang for the fuzzers,
# the static checks, and ccache.
test_packages=(
  libgtest-dev libbenchmark-dev libsmf-dev jackd2
  xvfb xauth openbox xdotool
  openttd-openmsx mma python3-mido clang-14 libclang-rt-14-dev clang-tidy-14 clang-format python3 ccache
)
case "${1:-}" in
  --tests) packages+=("${test_packages[@]}") ;;
  "") ;;
  *)
    echo "usage: $0 [--tests]" >&2
    exit 2
    ;;
esac
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
echo "Installing: ${missing[*]}"
$SUDO apt-get update -qq
# jackd2 asks whether to allow real-time priority; answer it so the install never waits for a person.
echo "jackd2 jackd/tweak-rt-limits boolean false" | $SUDO debconf-set-selections
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
