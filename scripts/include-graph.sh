#!/usr/bin/env bash
# Prints the include graph between the folders of src/ (from the #include "..." lines: one line
# per pair of folders with the number of includes) and checks the layering:
#   platform <- midi <- model <- engine <- services <- windows
# A folder includes only its own layer and the ones below it; the windows' folders never include
# each other, except that the main window includes a window's header in the file that creates
# that window (new X(...), make_unique<X>(...) or a modal X name(...)), or a folder's command
# entry points (<Name>Commands.h), through which that folder creates its own dialogs. Exits 1 and names each offending include.
set -euo pipefail
cd "$(dirname "$0")/../src"

windows=(mainwindow editing maps livetools drums audio settings resources)

layer() { # folder -> layer number
    case "$1" in
        platform | platform/*) echo 0 ;;
        midi) echo 1 ;;
        model) echo 2 ;;
        engine) echo 3 ;;
        services) echo 4 ;;
        *) echo 5 ;; # the windows
    esac
}

is_window() {
    local folder
    for folder in "${windows[@]}"; do [ "$1" = "$folder" ] && return 0; done
    return 1
}

# "from-folder to-folder file included-path" for every include of a file under src/.
edges=$(find . -type f \( -name '*.h' -o -name '*.cpp' \) -printf '%P\n' | sort | while read -r file; do
    from=$(dirname "$file")
    sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file" | while read -r path; do
        [ -f "$path" ] || continue # a header beside the file or outside src/
        echo "$from $(dirname "$path") $file $path"
    done
done)

echo "Include graph of src/ (from -> to: includes):"
echo "$edges" | awk 'NF && $1 != $2 { print $1 " -> " $2 }' | sort | uniq -c |
    awk '{ printf "  %-14s -> %-20s %s\n", $2, $4, $1 }'

status=0
while read -r from to file path; do
    [ -n "$from" ] && [ "$from" != "$to" ] || continue
    from_layer=$(layer "$from")
    to_layer=$(layer "$to")
    if [ "$to_layer" -gt "$from_layer" ]; then
        echo "layering: src/$file includes $path (a layer above $from)" >&2
        status=1
    elif [ "$from_layer" -eq 5 ] && [ "$to_layer" -eq 5 ]; then
        if ! is_window "$from" || ! is_window "$to"; then
            continue
        fi
        class=$(basename "$path" .h)
        # The main window creates a window (on the heap, or a modal dialog on the stack), or calls
        # the command entry points (<Name>Commands.h) through which a folder creates its dialogs.
        if [ "$from" = mainwindow ] &&
            { grep -Eq "(new[[:space:]]+$class[[:space:]]*\(|make_unique<$class>|^[[:space:]]*$class[[:space:]]+[a-z][A-Za-z0-9_]*\()" "$file" ||
                [[ "$class" == *Commands ]]; }; then
            continue
        fi
        echo "windows: src/$file includes $path (window folders meet through src/services)" >&2
        status=1
    fi
done <<<"$edges"

# The model sends through the sender its callers give it: of the MIDI layer it includes only the
# message record, and its library links no MIDI service (the ldd test model_links_no_midi_service
# checks the built programs).
while read -r from to file path; do
    [ "$from" = model ] || continue
    case "$path" in
    midi/MidiMessage.h) ;;
    midi/* | platform/midiservice/*)
        echo "model: src/$file includes $path (the model sends through model/MessageSender.h)" >&2
        status=1
        ;;
    esac
done <<<"$edges"
if grep -E '^arvelo_library\(arvelo_model ' ../CMakeLists.txt | grep -qE 'arvelo_midi|midiservice|RTMIDI|JACK'; then
    echo "model: the arvelo_model library links a MIDI service library (CMakeLists.txt)" >&2
    status=1
fi

if [ "$status" -eq 0 ]; then
    echo "Layering holds: nothing includes upwards, no window folder includes another and the model reaches no MIDI service."
fi
exit "$status"
