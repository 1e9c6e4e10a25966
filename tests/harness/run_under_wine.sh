#!/usr/bin/env bash
# Runs the host harness under Wine for CTest.
#
#   run_under_wine.sh prefix PREFIX
#       makes the Wine prefix the harness runs in (once; later runs reuse it)
#   run_under_wine.sh run PREFIX HARNESS PLUGIN FILTER [--NAME=PATH...]
#       runs the GoogleTest suites FILTER of HARNESS against the plug-in file PLUGIN, on a virtual
#       screen of its own, and waits for the Wine server to finish before it ends; each further
#       --NAME=PATH reaches the harness with PATH as Wine's drive Z: shows it
#
# Exits 77, which CTest reports as skipped, when Wine or xvfb-run is missing.
set -euo pipefail

usage()
{
    echo "usage: $0 prefix PREFIX | run PREFIX HARNESS PLUGIN FILTER [--NAME=PATH...]" >&2
    exit 2
}

[[ $# -ge 2 ]] || usage
mode=$1

# Debian's wine package puts the launcher on the PATH; wine64 alone leaves it in /usr/lib/wine.
wine=$(command -v wine || command -v wine64 || true)
if [[ -z $wine && -x /usr/lib/wine/wine64 ]]; then
    wine=/usr/lib/wine/wine64
fi
if [[ -z $wine ]] || ! command -v xvfb-run >/dev/null; then
    echo "Wine or xvfb-run is not installed: the host harness does not run"
    exit 77
fi
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
export WINEPREFIX
WINEPREFIX=$(realpath -m "$2")

# No Mono or Gecko installer prompts, no debug chatter.
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree=;mshtml="

# A Unix path as Wine's drive Z: shows it; the path need not exist.
windows_path()
{
    local path
    path=$(realpath -m "$1")
    echo "Z:${path//\//\\}"
}

make_prefix()
{
    local ready=$WINEPREFIX/.harness-desktop-ready
    [[ -f $ready ]] && return 0
    rm -rf "$WINEPREFIX"
    mkdir -p "$WINEPREFIX"
    echo "creating the Wine prefix $WINEPREFIX"
    "$wine" wineboot --init
    # Every window inside one virtual desktop: with no window manager on the virtual screen, Wine
    # would otherwise wait two seconds for each top-level window it hides.
    "$wine" reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f
    "$wine" reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1280x1024 /f
    "$wineserver" -w
    touch "$ready"
}

run_harness()
{
    local harness=$1 plugin=$2 filter=$3
    shift 3
    [[ -f $plugin ]] || { echo "no plug-in at $plugin" >&2; exit 1; }
    local options=() option
    for option in "$@"; do
        [[ $option == --*=* ]] || usage
        options+=("${option%%=*}=$(windows_path "${option#*=}")")
    done
    local status=0
    # A safety net below CTest's own limit: a hung harness is ended here together with every Wine
    # process of the prefix, so the next test does not wait for it.
    timeout --kill-after=10 240 xvfb-run -a -s "-screen 0 1280x1024x24" \
        "$wine" "$harness" "--plugin=$(windows_path "$plugin")" "--gtest_filter=$filter" "${options[@]}" || status=$?
    if [[ $status -eq 124 || $status -eq 137 ]]; then
        echo "the harness did not finish within 240 s" >&2
        "$wineserver" -k || true
    fi
    "$wineserver" -w
    return "$status"
}

case $mode in
prefix)
    [[ $# -eq 2 ]] || usage
    make_prefix
    ;;
run)
    [[ $# -ge 5 ]] || usage
    shift 2
    run_harness "$@"
    ;;
*)
    usage
    ;;
esac
