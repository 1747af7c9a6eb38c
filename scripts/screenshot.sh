#!/usr/bin/env bash
# Takes docs/screenshot.png: the main window as it starts on a machine without MIDI hardware (the
# built-in virtual MIDI service) and without a sound device, on a virtual X display (Xvfb).
# Needs xvfb-run and ImageMagick's `import`; builds the application like scripts/run.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=${ARVELO_BUILD_DIR:-build/release}
if [ ! -x "$build/arvelo" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DARVELO_BENCHMARKS=OFF >/dev/null
  cmake --build "$build" -j "$(nproc)" --target arvelo
fi
app="$root/$build/arvelo"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p docs

inner="$work/inner.sh"
cat >"$inner" <<INNER
#!/usr/bin/env bash
set -euo pipefail
cd "$work"
export ALSOFT_DRIVERS=null ARVELO_MIDI_BACKEND=virtual
# The first start writes SEQUENCE.INI, whose window position keeps the whole frame on the screen.
"$app" & pid=\$!
sleep 3
kill "\$pid"; wait "\$pid" || true
"$app" & pid=\$!
sleep 4
import -window root "$work/screen.png"
kill "\$pid"; wait "\$pid" || true
INNER
chmod +x "$inner"
xvfb-run -a -s "-screen 0 1024x768x24" "$inner"
# The frame's rectangle: the window sits at the desktop's left; keep the part it covers.
/usr/bin/convert "$work/screen.png" -trim +repage "$root/docs/screenshot.png"
echo "docs/screenshot.png written"
