#!/usr/bin/env bash
# The manual page explains what the help text does: groff lays it out without a warning, and every
# option the help text names is in it.
#
# Usage: check_manual_page.sh LUMETRAK PAGE
set -euo pipefail

if [[ $# -ne 2 ]]; then
    echo "usage: $0 LUMETRAK PAGE" >&2
    exit 2
fi
lumetrak=$1
page=$2
failed=0

# Plain ASCII: no overstriking for bold, hyphens as hyphens.
warnings=$(groff -man -Tascii -P -bcou -ww -z "$page" 2>&1)
if [[ -n $warnings ]]; then
    echo "groff warns about $page:"
    echo "$warnings"
    failed=1
fi
shown=$(groff -man -Tascii -P -bcou "$page" 2>/dev/null)

options=$("$lumetrak" --help | grep -oE '(^|[ ,(])--?[a-z][a-z-]*' | sed -E 's/^[ ,(]//' | sort -u)
[[ -n $options ]] || { echo "lumetrak --help names no option"; exit 1; }
count=0
while read -r option; do
    count=$((count + 1))
    if ! grep -qE -- "(^|[^a-z-])$option([^a-z-]|$)" <<<"$shown"; then
        echo "the manual page does not name $option"
        failed=1
    fi
done <<<"$options"

[[ $failed -eq 0 ]] && echo "the manual page names all $count options of the help text"
exit "$failed"
