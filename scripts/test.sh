#!/usr/bin/env bash
# The project's test command. In order:
#   1. cross-builds lumetrak.exe, the plug-in Lumetrak.tpi and its host harness for Windows into
#      build/windows (mingw-w64), and runs the harness under Wine (on a virtual X display), beside
#      the Linux build;
#   2. builds and tests on Linux in build/linux, the Windows command compared with the Linux
#      one under Wine among the tests;
#   3. makes the Windows zip and the Debian package from those two build folders into
#      build/packages (scripts/package.sh) and checks them (packaging/check_packages.sh);
#   4. builds and tests again in build/sanitize under AddressSanitizer and UBSan;
#   5. builds the fuzz targets with clang into build/fuzz and runs each for a short while
#      (scripts/fuzz-campaign.sh --seconds 30): any finding fails the step.
# Every step runs even after a failure; the script exits non-zero when any step failed. Each
# CTest run ends with its ten slowest tests, and the summary gives each step's time.
#
#   scripts/test.sh --quick   the developer's loop: only step 2, incrementally, without the tests
#                             that run the Windows build under Wine
# Needs no network: scripts/install-deps.sh installs the tools beforehand.
set -uo pipefail

quick=0
case ${1:-} in
    --quick) quick=1 ;;
    "") ;;
    *) echo "usage: scripts/test.sh [--quick]" >&2; exit 2 ;;
esac

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root" || exit 1

# At most two jobs: the machines this runs on have two cores, shared with other work.
jobs=${LUMETRAK_JOBS:-$(( $(nproc) < 2 ? $(nproc) : 2 ))}
windows_dir=build/windows
linux_dir=build/linux
sanitize_dir=build/sanitize
packages_dir=build/packages
windows_cli=$root/$windows_dir/cli/lumetrak.exe

step_lines=()
failed_steps=0
tests_passed=0
tests_failed=0
tests_skipped=0
step_note=""

banner()
{
    printf '\n==== %s ====\n' "$*"
}

# Runs one step, timing it and recording its outcome for the summary.
step()
{
    local name=$1
    shift
    banner "$name"
    step_note=""
    local start=$SECONDS
    "$@"
    local status=$?
    local outcome="ok"
    if [[ $status -ne 0 ]]; then
        outcome="FAILED"
        failed_steps=$((failed_steps + 1))
    fi
    step_lines+=("$(printf '  %-7s %-16s %5d s  %s' "$outcome" "$name" $((SECONDS - start)) "$step_note")")
    return $status
}

# A build folder made by another generator cannot be reconfigured with Ninja: start it afresh.
fresh_if_not_ninja()
{
    local dir=$1
    if [[ -f $dir/CMakeCache.txt ]] && ! grep -q '^CMAKE_GENERATOR:INTERNAL=Ninja$' "$dir/CMakeCache.txt"; then
        rm -rf "$dir"
    fi
}

configure_and_build()
{
    local dir=$1
    shift
    fresh_if_not_ninja "$dir"
    cmake -S . -B "$dir" -G Ninja "$@" && cmake --build "$dir" -j "$jobs"
}

# The ten tests of a CTest log that took longest, slowest first.
print_slowest()
{
    echo "slowest tests:"
    sed -nE 's/^ *[0-9]+\/[0-9]+ Test +#[0-9]+: ([^ ]+) [.* ]+(Passed|\*\*\*[A-Za-z]+|Failed)? *([0-9.]+) sec$/\3 \1/p' "$1" |
        sort -rn | head -n 10 | awk '{ printf "  %8.2f s  %s\n", $1, $2 }'
}

# Runs CTest in a build folder (with any further CTest options) and adds its counts to the totals.
run_ctest()
{
    local dir=$1
    shift
    ctest --test-dir "$dir" --output-on-failure --no-tests=error --timeout 300 -j "$jobs" "$@" 2>&1 | tee "$dir/ctest.log"
    count_ctest "$dir" "${PIPESTATUS[0]}"
}

# Adds the counts of a build folder's CTest log to the totals and prints its ten slowest tests;
# returns CTest's status.
count_ctest()
{
    local dir=$1 status=$2
    local log=$dir/ctest.log
    print_slowest "$log"
    local failed total skipped
    failed=$(sed -nE 's/.* tests passed, ([0-9]+) tests? failed out of ([0-9]+).*/\1/p' "$log" | tail -n 1)
    total=$(sed -nE 's/.* tests passed, ([0-9]+) tests? failed out of ([0-9]+).*/\2/p' "$log" | tail -n 1)
    skipped=$(grep -c -- '\*\*\*Skipped\|Not Run (Disabled)' "$log")
    if [[ -z $total ]]; then
        # CTest stopped before running anything: count the step as one failed test.
        tests_failed=$((tests_failed + 1))
        step_note="no test ran"
        return 1
    fi
    tests_passed=$((tests_passed + total - failed - skipped))
    tests_failed=$((tests_failed + failed))
    tests_skipped=$((tests_skipped + skipped))
    step_note="$((total - failed - skipped)) passed, $failed failed, $skipped skipped"
    return "$status"
}

# The harness's tests spend most of their time waiting on Wine and the X server, one group after
# another: they run in the background while the Linux build compiles, and are counted after it.
start_windows_tests()
{
    rm -f "$windows_dir/ctest.status"
    { ctest --test-dir "$windows_dir" --output-on-failure --no-tests=error --timeout 300 -j 1 >"$windows_dir/ctest.log" 2>&1
      echo $? >"$windows_dir/ctest.status"; } &
    windows_tests=$!
}

collect_windows_tests()
{
    wait "$windows_tests"
    cat "$windows_dir/ctest.log"
    count_ctest "$windows_dir" "$(cat "$windows_dir/ctest.status" 2>/dev/null || echo 1)"
    local status=$?
    step_note+=" (run beside the linux build)"
    return "$status"
}

# A build that fails leaves its tests unrun: that counts as one failed test in the totals.
count_unbuilt()
{
    tests_failed=$((tests_failed + 1))
    step_note="not built: tests not run"
}

windows_build()
{
    configure_and_build "$windows_dir" \
        -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
        -DCMAKE_BUILD_TYPE=Release -DLUMETRAK_TESTS=ON -DLUMETRAK_TOOLS=OFF
}

# The tests are asked for by name: scripts/package.sh may have made the folder without them.
linux_build()
{
    configure_and_build "$linux_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMETRAK_TESTS=ON -DLUMETRAK_TOOLS=ON \
        -DLUMETRAK_BENCH=ON -DLUMETRAK_WINDOWS_CLI="$1"
}

# The packages of the Windows and Linux builds, made afresh.
packages()
{
    rm -rf "$packages_dir"
    bash scripts/package.sh "$packages_dir" && bash packaging/check_packages.sh "$packages_dir" "$windows_dir" "$linux_dir"
}

# Optimised as sanitizer builds are, with frame pointers and debug information: the sanitizers
# find what they find unoptimised, and the camera-shaped fixtures are written several times
# faster. -Og, not -O1 or -O2: GCC 12 compiles it about as fast as -O0 (-O2 takes three times as
# long under the sanitizers), and at -O1 it warns of uninitialised reads in libstdc++'s regex
# that are not there.
sanitize_build()
{
    configure_and_build "$sanitize_dir" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-Og -g" \
        -DLUMETRAK_TESTS=ON -DLUMETRAK_TOOLS=ON -DLUMETRAK_SANITIZE=ON -DLUMETRAK_WINDOWS_CLI=
}

sanitize_tests()
{
    ASAN_OPTIONS=halt_on_error=1:abort_on_error=0:detect_leaks=1:detect_stack_use_after_return=1:strict_string_checks=1 \
    UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
        run_ctest "$sanitize_dir"
}

# Seconds each fuzz target runs: a short campaign that the whole script's budget holds.
fuzz_seconds=${LUMETRAK_FUZZ_SECONDS:-30}

# Two targets at a time, one on each core.
fuzz_runs()
{
    local log=build/fuzz-runs.log
    mkdir -p build
    bash scripts/fuzz-campaign.sh --seconds "$fuzz_seconds" --together "$jobs" 2>&1 | tee "$log"
    local status=${PIPESTATUS[0]}
    step_note=$(tail -n 1 "$log" | sed 's/^fuzz-campaign: //')
    return "$status"
}

overall_start=$SECONDS

# The quick loop: the Linux build as it stands and its tests, but those of the Windows build.
if [[ $quick -eq 1 ]]; then
    step "linux build" configure_and_build "$linux_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMETRAK_TESTS=ON \
        -DLUMETRAK_TOOLS=ON -DLUMETRAK_BENCH=ON &&
        step "linux tests" run_ctest "$linux_dir" -LE wine
    banner "summary"
    printf '%s\n' "${step_lines[@]}"
    echo "  total $((SECONDS - overall_start)) s; $failed_steps step(s) failed"
    [[ $failed_steps -eq 0 ]]
    exit
fi

# The Windows command first, so the Linux tests can compare with it. Without it (build failed)
# the Linux tests still run, without the comparison, and the script fails.
compare_with=""
if step "windows build" windows_build; then
    compare_with=$windows_cli
    start_windows_tests
else
    count_unbuilt
    step_lines[-1]+="$step_note"
fi

linux_built=0
if step "linux build" linux_build "$compare_with"; then
    linux_built=1
else
    count_unbuilt
    step_lines[-1]+="$step_note"
fi
[[ -z $compare_with ]] || step "windows tests" collect_windows_tests
[[ $linux_built -eq 0 ]] || step "linux tests" run_ctest "$linux_dir"

# The packages come from both builds: without one of them there are none, and the step fails.
if [[ -n $compare_with && $linux_built -eq 1 ]]; then
    step "packages" packages
else
    failed_steps=$((failed_steps + 1))
    step_lines+=("$(printf '  %-7s %-16s %5d s  %s' "FAILED" "packages" 0 "not made: a build failed")")
fi

if step "sanitize build" sanitize_build; then
    step "sanitize tests" sanitize_tests
else
    count_unbuilt
    step_lines[-1]+="$step_note"
fi

step "fuzz runs" fuzz_runs

banner "summary"
printf '%s\n' "${step_lines[@]}"
[[ -n $compare_with ]] || echo "  (the Windows command was not compared: its build failed)"
echo "  total $((SECONDS - overall_start)) s; $failed_steps step(s) failed"
echo "tests: $tests_passed passed, $tests_failed failed, $tests_skipped skipped"
[[ $failed_steps -eq 0 ]]
