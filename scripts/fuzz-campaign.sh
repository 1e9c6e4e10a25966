#!/usr/bin/env bash
# Fuzzes every reader entry point with libFuzzer, one target after another, and prints for each
# the executions, the coverage (libFuzzer's cov and ft) and the findings (crashes, timeouts, out
# of memory). Builds the targets with clang, AddressSanitizer and UBSan into the build folder
# first, and writes each target's seeds (fixture-built, and cut from the samples when they are
# there).
#
# Every run starts from the target's kept corpus, tests/fuzz/corpus/TARGET (minimized, in the
# repository), with the seeds beside it: what earlier campaigns reached is where the next one
# starts. The inputs a run adds go to BUILD/corpus/TARGET, never into the kept corpus unless
# --minimize is given.
#
# Usage: scripts/fuzz-campaign.sh [--runs N] [--seconds S] [--jobs J] [--together T] [--build DIR]
#                                 [--resume] [--minimize] [TARGET...]
#   --runs N     executions per target (a campaign: --runs 10000000)
#   --seconds S  time per target: alone, the short run of every scripts/test.sh (--seconds 30);
#                with --runs, a bound on each target's share of a campaign
#   --jobs J     fuzzing processes per target (default 1; the machines have two cores)
#   --together T targets fuzzed at the same time (default 1): with --jobs 1, one per core
#   --build DIR  build folder (default build/fuzz)
#   --resume     start from what the last run added as well: a campaign in several parts
#   --minimize   after the run, merge (-merge=1) the kept corpus and what the run added into the
#                smallest set that reaches the same coverage, and make it the kept corpus
#   TARGET       some of: clip recording_sei exif mp4 xavc_record recording_scan h264_track
#                (default: all)
# Findings go to BUILD/findings/TARGET/; the script exits non-zero when any target found anything
# or could not run.
set -uo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root" || exit 1

all_targets=(clip recording_sei exif mp4 xavc_record recording_scan h264_track)
runs=-1
seconds=0
jobs=1
together=1
build=build/fuzz
resume=0
minimize=0
targets=()
while [[ $# -gt 0 ]]; do
    case $1 in
        --runs) runs=$2; shift 2 ;;
        --seconds) seconds=$2; shift 2 ;;
        --jobs) jobs=$2; shift 2 ;;
        --together) together=$2; shift 2 ;;
        --build) build=$2; shift 2 ;;
        --resume) resume=1; shift ;;
        --minimize) minimize=1; shift ;;
        -h|--help) awk 'NR > 1 && !/^#/ { exit } NR > 1' "$0" | cut -c3-; exit 0 ;;
        -*) echo "fuzz-campaign: unknown option $1" >&2; exit 2 ;;
        *) targets+=("$1"); shift ;;
    esac
done
[[ ${#targets[@]} -gt 0 ]] || targets=("${all_targets[@]}")
if [[ $runs -lt 0 && $seconds -le 0 ]]; then
    echo "fuzz-campaign: give --runs N or --seconds S" >&2
    exit 2
fi

samples=${LUMETRAK_SAMPLES_DIR:-$root/../shared/samples}
dictionary=$root/tests/fuzz/lumetrak.dict
kept_corpora=$root/tests/fuzz/corpus

# Longest input per target: what its reader reads at most, with room around it. The stream
# targets keep several pictures of a camcorder clip.
max_len()
{
    case $1 in
        recording_sei|exif) echo 8192 ;;
        mp4|xavc_record|h264_track) echo 16384 ;;
        *) echo 32768 ;;
    esac
}

# The targets and the seed writer only: not the command, its manual page or the demo tool.
build_targets()
{
    if [[ -f $build/CMakeCache.txt ]] && ! grep -q '^CMAKE_GENERATOR:INTERNAL=Ninja$' "$build/CMakeCache.txt"; then
        rm -rf "$build"
    fi
    cmake -S . -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DLUMETRAK_FUZZ=ON -DLUMETRAK_SANITIZE=ON -DLUMETRAK_TESTS=OFF -DLUMETRAK_TOOLS=ON >/dev/null &&
        cmake --build "$build" -j 2 --target lumetrak-fuzz-seeds "${all_targets[@]/%/_fuzzer}"
}

# The kept corpus made anew from the smallest set of its inputs and the run's that reaches all
# their coverage beyond the seeds'; the seeds themselves are written afresh by every run.
minimize_corpus()
{
    local target=$1 seeds=$2 corpus=$3
    local kept=$kept_corpora/$target merged=$build/merged/$target
    rm -rf "$merged"
    mkdir -p "$merged" "$kept"
    cp "$seeds"/* "$merged"/ 2>/dev/null
    ASAN_OPTIONS=detect_leaks=0 "$build/tests/fuzz/${target}_fuzzer" -merge=1 -timeout=25 -rss_limit_mb=4096 \
        -max_len="$(max_len "$target")" "$merged" "$kept" "$corpus" >"$build/logs/$target.merge.log" 2>&1 || return 1
    local seed
    for seed in "$seeds"/*; do
        rm -f "$merged/$(basename "$seed")"
    done
    rm -rf "$kept"
    mv "$merged" "$kept"
}

# Fuzzes one target; prints its line of the summary and returns non-zero on any finding.
fuzz_target()
{
    local target=$1
    local seeds=$build/seeds/$target corpus=$build/corpus/$target findings=$build/findings/$target
    local kept=$kept_corpora/$target
    local log=$build/logs/$target.log
    rm -rf "$seeds" "$findings"
    [[ $resume -eq 1 ]] || rm -rf "$corpus"
    mkdir -p "$corpus" "$findings" "$build/logs" "$kept"
    if ! "$build/tests/fuzz/lumetrak-fuzz-seeds" "$target" "$seeds" "$samples"; then
        printf '  %-15s seeds could not be written\n' "$target"
        return 1
    fi
    local limit=()
    [[ $runs -ge 0 ]] && limit+=(-runs="$runs")
    [[ $seconds -gt 0 ]] && limit+=(-max_total_time="$seconds")
    # Fork mode goes on after a finding, so that a campaign counts them all; a unit running over
    # 25 s or allocating over 16 MiB at once is a finding too. New inputs go to the first folder
    # only: the kept corpus and the seeds are read, not written.
    local start=$SECONDS
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
        "$build/tests/fuzz/${target}_fuzzer" "${limit[@]}" -fork="$jobs" -ignore_crashes=1 -ignore_timeouts=1 \
        -ignore_ooms=1 -timeout=25 -malloc_limit_mb=16 -max_len="$(max_len "$target")" -dict="$dictionary" \
        -artifact_prefix="$findings/" "$corpus" "$kept" "$seeds" >"$log" 2>&1
    local status=$?
    local last executions cov ft found
    last=$(grep -E '^#[0-9]+: cov: ' "$log" | tail -n 1)
    executions=$(sed -nE 's/^#([0-9]+): .*/\1/p' <<<"$last")
    cov=$(sed -nE 's/.* cov: ([0-9]+) .*/\1/p' <<<"$last")
    ft=$(sed -nE 's/.* ft: ([0-9]+) .*/\1/p' <<<"$last")
    found=$(find "$findings" -type f | wc -l)
    local kept_note=""
    if [[ $minimize -eq 1 ]]; then
        if minimize_corpus "$target" "$seeds" "$corpus"; then
            kept_note="  kept $(find "$kept" -type f | wc -l) inputs, $(du -sk "$kept" | cut -f1) KiB"
        else
            kept_note="  corpus not minimized: see $build/logs/$target.merge.log"
            status=1
        fi
    fi
    printf '  %-15s %12s executions  cov %5s  ft %6s  %3d finding(s)  %5d s%s\n' \
        "$target" "${executions:-?}" "${cov:-?}" "${ft:-?}" "$found" $((SECONDS - start)) "$kept_note"
    find "$findings" -type f -printf '      %p\n'
    [[ $status -eq 0 && -n $executions && $found -eq 0 ]] || { echo "      see $log"; return 1; }
}

build_targets || { echo "fuzz-campaign: the fuzz targets did not build" >&2; exit 1; }
bound="$runs executions"
[[ $runs -lt 0 ]] && bound="$seconds s"
[[ $runs -ge 0 && $seconds -gt 0 ]] && bound+=" or $seconds s"
echo "fuzz-campaign: ${targets[*]}; each for $bound, $jobs process(es), $together at a time"
# Each target's line of the summary is kept until the targets before it have printed theirs.
mkdir -p "$build/logs"
running=0
for target in "${targets[@]}"; do
    if [[ $running -ge $together ]]; then
        wait -n
        running=$((running - 1))
    fi
    { fuzz_target "$target" >"$build/logs/$target.summary" 2>&1; echo $? >"$build/logs/$target.status"; } &
    running=$((running + 1))
done
wait
failed=0
for target in "${targets[@]}"; do
    cat "$build/logs/$target.summary"
    [[ $(cat "$build/logs/$target.status") -eq 0 ]] || failed=$((failed + 1))
done
echo "fuzz-campaign: $failed target(s) with findings or errors"
[[ $failed -eq 0 ]]
