#!/usr/bin/env bash
# Checks the plug-in module as the editor's loader sees it: the export directory names the
# module VideoFilterSample.tpi and holds exactly Shutdown and Startup, and every DLL it imports
# is one of Windows' own (the C and C++ runtimes are linked in).
#
# Usage: check_plugin_module.sh OBJDUMP MODULE
set -euo pipefail

if [[ $# -ne 2 ]]; then
    echo "usage: $0 OBJDUMP MODULE" >&2
    exit 2
fi
objdump=$1
module=$2
headers=$("$objdump" -p "$module")
failed=0

module_name=$(sed -nE 's/^Name[[:space:]]+[0-9a-f]+[[:space:]]+(.*)$/\1/p' <<<"$headers")
if [[ $module_name != "VideoFilterSample.tpi" ]]; then
    echo "export directory names the module '$module_name', not 'VideoFilterSample.tpi'"
    failed=1
fi

exports=$(sed -nE '/\[Ordinal\/Name Pointer\] Table/,/^$/s/^[[:space:]]*\[[[:space:]]*[0-9]+\][[:space:]]+(.*)$/\1/p' <<<"$headers" | sort | tr '\n' ' ')
if [[ $exports != "Shutdown Startup " ]]; then
    echo "exports are '$exports', not exactly Shutdown and Startup"
    failed=1
fi

system_dlls="KERNEL32.dll USER32.dll COMCTL32.dll msvcrt.dll"
while read -r dll; do
    if [[ " ${system_dlls^^} " != *" ${dll^^} "* ]]; then
        echo "imports $dll, which is not one of Windows' own DLLs"
        failed=1
    fi
done < <(sed -nE 's/^[[:space:]]*DLL Name: (.*)$/\1/p' <<<"$headers")

if [[ $failed -eq 0 ]]; then
    echo "module VideoFilterSample.tpi, exports: $exports, imports: $(sed -nE 's/^[[:space:]]*DLL Name: (.*)$/\1/p' <<<"$headers" | tr '\n' ' ')"
fi
exit "$failed"
