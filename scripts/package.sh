#!/usr/bin/env bash
# Writes the packages of the project's version into OUTDIR:
#   lumetrak-VERSION-win64.zip   Lumetrak.tpi, lumetrak.exe, README.txt, INSTALL.txt and
#                                THIRD-PARTY.txt, in a folder lumetrak-VERSION-win64
#   lumetrak_VERSION_amd64.deb   /usr/bin/lumetrak, its manual page, and the README, copyright and
#                                changelog in /usr/share/doc/lumetrak
# with CPack, from the Windows and Linux build folders scripts/test.sh builds (build/windows,
# build/linux): a folder already configured is reused as it is, one not yet configured is
# configured for the programs alone. VERSION is the one of CMakeLists.txt's project().
#
# Usage: scripts/package.sh OUTDIR
# Needs what scripts/install-deps.sh installs (mingw-w64, help2man, dpkg-dev for the
# dependencies of the command).
set -euo pipefail

if [[ $# -ne 1 || $1 == -* ]]; then
    echo "usage: $0 OUTDIR" >&2
    exit 2
fi
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out=$(realpath -m "$1")
cd "$root"

jobs=${LUMETRAK_JOBS:-$(( $(nproc) < 2 ? $(nproc) : 2 ))}
windows_dir=build/windows
linux_dir=build/linux
version=$(sed -nE 's/^project\(Lumetrak VERSION ([0-9][0-9.]*)[ )].*/\1/p' CMakeLists.txt)
if [[ -z $version ]]; then
    echo "package: no version in CMakeLists.txt's project()" >&2
    exit 1
fi

# A folder of the test script's is built as it is; a new one holds the programs only.
build()
{
    local dir=$1
    shift
    if [[ ! -f $dir/CMakeCache.txt ]]; then
        cmake -S . -B "$dir" -G Ninja -DLUMETRAK_TESTS=OFF -DLUMETRAK_TOOLS=OFF "$@"
    fi
    cmake --build "$dir" -j "$jobs"
}

# CPack installs the build folder into a stage of its own and packs it; the package alone goes
# to OUTDIR.
pack()
{
    local dir=$1 name=$2
    local work=$root/build/package-work/$(basename "$dir")
    rm -rf "$work"
    mkdir -p "$work" "$out"
    cpack --config "$dir/CPackConfig.cmake" -B "$work"
    if [[ ! -f $work/$name ]]; then
        echo "package: CPack wrote no $name" >&2
        exit 1
    fi
    mv -f "$work/$name" "$out/$name"
    rm -rf "$work"
    echo "package: wrote $out/$name"
}

build "$windows_dir" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" -DCMAKE_BUILD_TYPE=Release
build "$linux_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo
if [[ ! -f $linux_dir/packaging/lumetrak.1.gz ]]; then
    echo "package: no manual page was made (is help2man installed?)" >&2
    exit 1
fi
pack "$windows_dir" "lumetrak-$version-win64.zip"
pack "$linux_dir" "lumetrak_${version}_$(dpkg --print-architecture).deb"
