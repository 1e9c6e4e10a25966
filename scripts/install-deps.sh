#!/usr/bin/env bash
# Installs the Debian packages that building and testing Lumetrak needs: the Linux toolchain and
# GoogleTest, nlohmann's JSON parser that reads the command's JSON lines in the tests, ffmpeg that
# reads its subtitles back, ExifTool that the sample stills' values are checked against, the
# mingw-w64 cross compiler for the Windows binaries, Wine to run them, Xvfb for the plug-in's
# window tests, clang with libFuzzer and the sanitizer runtimes (libclang-rt) for the fuzz
# targets, with llvm-symbolizer (llvm) for the findings' stacks; gpsbabel that reads the GPS
# tracks back and Python whose csv module reads the tables; and for the packages help2man that
# makes the manual page, groff that lays it out in its test, dpkg-dev whose dpkg-shlibdeps gives
# the Debian package its dependencies, lintian that checks it, and unzip for the zip. Does
# nothing when all are already installed.
set -euo pipefail

packages=(
    cmake
    ninja-build
    g++
    libgtest-dev
    googletest
    nlohmann-json3-dev
    ffmpeg
    libimage-exiftool-perl
    g++-mingw-w64-x86-64-posix
    wine
    wine64
    xvfb
    clang
    libclang-rt-14-dev
    llvm
    gpsbabel
    python3
    help2man
    groff-base
    dpkg-dev
    lintian
    unzip
)

installed()
{
    [[ $(dpkg-query -W -f='${Status}' "$1" 2>/dev/null) == "install ok installed" ]]
}

missing=()
for package in "${packages[@]}"; do
    installed "$package" || missing+=("$package")
done
if [[ ${#missing[@]} -eq 0 ]]; then
    echo "install-deps: all packages already installed"
    exit 0
fi

apt=(env DEBIAN_FRONTEND=noninteractive apt-get)
if [[ $(id -u) -ne 0 ]]; then
    apt=(sudo "${apt[@]}")
fi
echo "install-deps: installing ${missing[*]}"
"${apt[@]}" update
"${apt[@]}" install -y "${missing[@]}"
