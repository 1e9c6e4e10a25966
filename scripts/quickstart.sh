#!/usr/bin/env bash
# First run: installs what is missing, builds lumetrak and lumetrak-make-clip (release, no tests)
# into build/quickstart, writes a 10-second demo camcorder clip and shows every 50th frame of it.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
dir=build/quickstart
jobs=${LUMETRAK_JOBS:-$(( $(nproc) < 2 ? $(nproc) : 2 ))}

bash scripts/install-deps.sh
if [[ -f $dir/CMakeCache.txt ]] && ! grep -q '^CMAKE_GENERATOR:INTERNAL=Ninja$' "$dir/CMakeCache.txt"; then
    rm -rf "$dir"
fi
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLUMETRAK_TESTS=OFF -DLUMETRAK_TOOLS=ON
cmake --build "$dir" -j "$jobs"

"$dir/tests/lumetrak-make-clip" "$dir/demo.m2ts"
echo "Wrote $dir/demo.m2ts; lumetrak --frames 0:249:50 $dir/demo.m2ts:"
echo
"$dir/cli/lumetrak" --frames 0:249:50 "$dir/demo.m2ts"
