#!/usr/bin/env bash
# The README shows the help text as the command prints it: the block below the line
# "`lumetrak --help`:" is compared byte for byte with lumetrak --help.
#
# Usage: readme_shows_the_help.sh LUMETRAK README
set -euo pipefail

if [[ $# -ne 2 ]]; then
    echo "usage: $0 LUMETRAK README" >&2
    exit 2
fi
shown=$(awk '/^`lumetrak --help`:$/ { found = 1; next } found && /^```/ { if (inside) exit; inside = 1; next } inside' "$2")
if [[ -z $shown ]]; then
    echo "$2 holds no block under \`lumetrak --help\`:"
    exit 1
fi
if ! diff -u --label README --label "lumetrak --help" <(printf '%s\n' "$shown") <("$1" --help); then
    echo "the README's help text is not the one lumetrak prints"
    exit 1
fi
echo "the README shows the help text lumetrak prints"
