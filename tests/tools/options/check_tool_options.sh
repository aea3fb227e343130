#!/bin/sh
# A tool asked for --help prints a usage line and stops at once; an option it does not know
# is refused with a usage line. Neither leaves anything behind (no file, no server, no load).
#   check_tool_options.sh PROGRAM
set -u
program=$1
name=$(basename "$program")
work=$(mktemp -d "${TMPDIR:-/tmp}/tool-options.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
fail=0

timeout 10 "$program" --help >out 2>err </dev/null
rc=$?
if [ $rc -ne 0 ]; then echo "$name --help: exit status $rc"; fail=1; fi
if ! grep -qi '^usage:' out; then echo "$name --help: no usage line on standard output"; cat out err; fail=1; fi

timeout 10 "$program" --no-such-option >out 2>err </dev/null
rc=$?
if [ $rc -eq 0 ] || [ $rc -eq 124 ]; then echo "$name --no-such-option: exit status $rc"; fail=1; fi
if ! grep -qi '^usage:' err; then echo "$name --no-such-option: no usage line on standard error"; cat out err; fail=1; fi

left=$(ls -A | grep -v '^out$' | grep -v '^err$')
if [ -n "$left" ]; then echo "$name left files behind: $left"; fail=1; fi
exit $fail
