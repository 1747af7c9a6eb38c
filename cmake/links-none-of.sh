#!/bin/sh
# links-none-of.sh PATTERN PROGRAM...
# Fails unless every PROGRAM exists and is dynamically linked, and none of the libraries it loads
# (ldd, so those its libraries bring in too) matches the extended regular expression PATTERN. A
# program that is missing or that ldd cannot read fails the check rather than passing it unseen.
set -u
if [ $# -lt 2 ]; then
    echo "usage: $0 PATTERN PROGRAM..." >&2
    exit 2
fi
pattern=$1
shift
status=0
for program in "$@"; do
    if [ ! -f "$program" ]; then
        echo "FAIL: $program does not exist" >&2
        status=1
        continue
    fi
    if ! libraries=$(ldd "$program" 2>&1); then
        echo "FAIL: ldd cannot read $program: $libraries" >&2
        status=1
        continue
    fi
    if found=$(printf '%s\n' "$libraries" | grep -E "$pattern"); then
        echo "FAIL: $program loads a library it must not:" >&2
        printf '%s\n' "$found" >&2
        status=1
    else
        echo "ok: $program loads none of $pattern"
    fi
done
exit $status
