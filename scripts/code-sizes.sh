#!/bin/sh
# The largest source files and functions of a folder (default src/): lines per file, and lines per
# function body, a function being a definition whose braces stand at the start of a line.
# Usage: scripts/code-sizes.sh [folder] [count]
dir=${1:-src}
count=${2:-10}
echo "Largest files (lines):"
find "$dir" -name '*.cpp' -o -name '*.h' | xargs wc -l | grep -v ' total$' | sort -rn | head -n "$count"
echo "Largest functions (lines, file:line, name):"
find "$dir" -name '*.cpp' | while read -r f; do
    awk -v file="$f" '
        /^[^ \t#\/}{][^;]*\)[^;]*$/ { name = $0; at = NR }
        /^\{/ && name != "" { start = NR; header = name; headerAt = at }
        /^\}/ && start { print NR - headerAt + 1, file ":" headerAt, header; start = 0; name = "" }
    ' "$f"
done | sort -rn | head -n "$count"
