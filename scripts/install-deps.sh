#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need; does nothing when all are present.
set -euo pipefail
packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev libxkbcommon-dev libqt6svg6
  librtmidi-dev libasound2-dev libjack-jackd2-dev jackd2
  libopenal-dev libsndfile1-dev
  libgtest-dev libbenchmark-dev libsmf-dev
  xvfb xauth openbox xdotool
  openttd-openmsx mma clang-14 libclang-rt-14-dev clang-tidy-14 clang-format
)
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
