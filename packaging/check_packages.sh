#!/usr/bin/env bash
# Checks the packages scripts/package.sh wrote, as a user would meet them:
#   the Debian package: its name, version and architecture, exactly the files it should hold,
#   owned by root; the command extracted from it runs and shows a clip, needs no library the
#   system lacks, and says the project's version; its manual page explains every option; lintian
#   finds no error;
#   the zip: exactly the files it should hold; its plug-in passes the module checks of the host
#   harness (exports and imports, then its start-up and resources under Wine); the command in it
#   says the project's version under Wine; the texts have Windows line ends.
# Where Wine is not installed, the checks that need it are left out, and so said.
#
# Usage: check_packages.sh OUTDIR WINDOWS_BUILD LINUX_BUILD
set -uo pipefail

if [[ $# -ne 3 ]]; then
    echo "usage: $0 OUTDIR WINDOWS_BUILD LINUX_BUILD" >&2
    exit 2
fi
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(dirname "$here")
out=$(realpath -m "$1")
windows_build=$(realpath -m "$2")
linux_build=$(realpath -m "$3")

version=$(sed -nE 's/^project\(Lumetrak VERSION ([0-9][0-9.]*)[ )].*/\1/p' "$root/CMakeLists.txt")
architecture=$(dpkg --print-architecture)
deb=$out/lumetrak_${version}_$architecture.deb
zip=$out/lumetrak-$version-win64.zip
work=$(mktemp -d "${TMPDIR:-/tmp}/lumetrak-packages.XXXXXX")
trap 'rm -rf "$work"' EXIT

failures=0
pass() { echo "ok:     $*"; }
fail()
{
    echo "FAILED: $*"
    failures=$((failures + 1))
}
# Runs a check given as a command: ok when it succeeds, its output shown when it fails.
check()
{
    local what=$1
    shift
    local output
    if output=$("$@" 2>&1); then
        pass "$what"
    else
        fail "$what"
        printf '%s\n' "$output" | sed 's/^/        /'
    fi
}

# The host harness's suites, plain and parameterised, run against a plug-in file: some test ran
# and none failed.
harness_passes()
{
    local runner=$1 prefix=$2 harness=$3 plugin=$4
    shift 4
    local filter="" suite output
    for suite in "$@"; do
        filter+="$suite.*:*/$suite.*:"
    done
    output=$(bash "$runner" run "$prefix" "$harness" "$plugin" "$filter" 2>&1)
    local status=$?
    printf '%s\n' "$output" | grep -E '^\[  (PASSED|FAILED) +\]|tests? from .* ran'
    [[ $status -eq 0 ]] && grep -qE '^\[  PASSED  \] [1-9][0-9]* tests?' <<<"$output"
}

# A text of the zip: the source's lines, each ended with CR LF.
windows_text()
{
    tr -d '\r' <"$1" | cmp - "$2" && ! grep -qv $'\r$' "$1"
}

same_text() { [[ $1 == "$2" ]] || { printf 'got:      %s\nexpected: %s\n' "$1" "$2"; return 1; }; }

# --- The Debian package -----------------------------------------------------------------------

check_deb()
{
    [[ -f $deb ]] || { fail "no $deb"; return; }
    check "the package is lumetrak $version for $architecture" \
        same_text "$(dpkg-deb -f "$deb" Package Version Architecture)" \
        "Package: lumetrak
Version: $version
Architecture: $architecture"

    local files
    files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sort)
    check "the package holds the command, its manual page and the documents, nothing else" \
        same_text "$files" "./usr/bin/lumetrak
./usr/share/doc/lumetrak/README.md.gz
./usr/share/doc/lumetrak/changelog.gz
./usr/share/doc/lumetrak/copyright
./usr/share/man/man1/lumetrak.1.gz"
    check "every file in the package belongs to root" \
        same_text "$(dpkg-deb -c "$deb" | awk '{ print $2 }' | sort -u)" "root/root"
    check "the command is executable by all" \
        same_text "$(dpkg-deb -c "$deb" | awk '$6 == "./usr/bin/lumetrak" { print $1 }')" "-rwxr-xr-x"

    local extracted=$work/deb
    dpkg-deb -x "$deb" "$extracted" || { fail "dpkg-deb cannot extract $deb"; return; }
    local command=$extracted/usr/bin/lumetrak
    check "the extracted command says lumetrak $version" same_text "$("$command" --version)" "lumetrak $version"
    check "the extracted command finds every library it needs" \
        bash -c "! ldd '$command' | grep -F 'not found'"
    local make_clip=$linux_build/tests/lumetrak-make-clip
    if [[ -x $make_clip ]]; then
        "$make_clip" "$work/demo.m2ts" >/dev/null
        check "the extracted command shows a camcorder clip" \
            bash -c "'$command' '$work/demo.m2ts' | grep -q '^Date:      2026-12-12'"
    else
        echo "note:   no $make_clip: the extracted command is not run on a clip"
    fi
    zcat "$extracted/usr/share/man/man1/lumetrak.1.gz" >"$work/lumetrak.1"
    check "the manual page explains every option of the help text" bash "$here/check_manual_page.sh" "$command" "$work/lumetrak.1"
    check "the changelog's latest entry is version $version" \
        same_text "$(zcat "$extracted/usr/share/doc/lumetrak/changelog.gz" | head -n 1 | sed -E 's/^lumetrak \(([^)]*)\).*/\1/')" "$version"
    local findings
    if findings=$(lintian --fail-on error --tag-display-limit 0 "$deb" 2>&1); then
        pass "lintian finds no error${findings:+; its other findings:}"
    else
        fail "lintian finds errors:"
    fi
    [[ -z $findings ]] || printf '%s\n' "$findings" | sed 's/^/        /'
}

# --- The Windows zip --------------------------------------------------------------------------

check_zip()
{
    [[ -f $zip ]] || { fail "no $zip"; return; }
    local top=lumetrak-$version-win64
    check "the zip holds the plug-in, the command and the texts, nothing else" \
        same_text "$(unzip -Z1 "$zip" | grep -v '/$' | sort)" "$top/INSTALL.txt
$top/Lumetrak.tpi
$top/README.txt
$top/THIRD-PARTY.txt
$top/lumetrak.exe"
    unzip -q "$zip" -d "$work/zip" || { fail "unzip cannot extract $zip"; return; }
    local folder=$work/zip/$top
    check "README.txt is the README with Windows line ends" windows_text "$folder/README.txt" "$root/README.md"
    check "INSTALL.txt is the install note with Windows line ends" windows_text "$folder/INSTALL.txt" "$here/INSTALL-windows.txt"
    local objdump
    objdump=$(grep -m1 '^CMAKE_OBJDUMP:' "$windows_build/CMakeCache.txt" | cut -d= -f2-)
    check "the plug-in's exports and imports are those the editor's loader wants" \
        bash "$root/tests/harness/check_plugin_module.sh" "${objdump:-x86_64-w64-mingw32-objdump}" "$folder/Lumetrak.tpi"

    local wine
    wine=$(command -v wine || command -v wine64 || true)
    local harness=$windows_build/tests/harness/lumetrak_host_harness.exe
    if [[ -z $wine || ! -f $harness ]]; then
        echo "note:   no Wine or no host harness in $windows_build: the zip's programs are not run"
        return
    fi
    local prefix=$windows_build/tests/harness/wineprefix
    local runner=$root/tests/harness/run_under_wine.sh
    check "a Wine prefix for the host harness" bash "$runner" prefix "$prefix"
    check "the zip's plug-in starts up and holds its resources in the host harness" \
        harness_passes "$runner" "$prefix" "$harness" "$folder/Lumetrak.tpi" \
        PlugInStartup ModuleResources PlugInStrings VersionTexts SettingsTemplate SettingsTemplateControl
    check "the zip's command says lumetrak $version under Wine" \
        same_text "$(WINEPREFIX=$prefix WINEDEBUG=-all "$wine" "$folder/lumetrak.exe" --version 2>/dev/null)" "lumetrak $version"
    WINEPREFIX=$prefix "$(command -v wineserver || echo /usr/lib/wine/wineserver)" -w
}

check_deb
check_zip
if [[ $failures -ne 0 ]]; then
    echo "packages: $failures check(s) failed"
    exit 1
fi
echo "packages: every check passed"
