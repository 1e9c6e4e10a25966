#!/usr/bin/env bash
# Runs lumetrak over a fixed table of clips and options and requires every run's exit status,
# standard output and standard error to be byte-for-byte those recorded in GOLDEN_DIR, one golden
# file per clip. The golden files are the tool's output before a change to the reading core;
# with --update they are written anew from this build.
#
# Usage: run_golden.sh LUMETRAK MAKE_CLIP WRITE_SEEDS SAMPLES_DIR WORK_DIR GOLDEN_DIR [--update]
# Runs over a sample that is absent are left out, and that sample's golden file is not compared.
set -euo pipefail

if [[ $# -eq 7 && $7 == --update ]]; then
    update=1
elif [[ $# -eq 6 ]]; then
    update=0
else
    echo "usage: $0 LUMETRAK MAKE_CLIP WRITE_SEEDS SAMPLES_DIR WORK_DIR GOLDEN_DIR [--update]" >&2
    exit 2
fi
lumetrak=$(realpath "$1")
make_clip=$(realpath "$2")
write_seeds=$(realpath "$3")
samples=$(realpath -m "$4")
work=$5
golden=$(realpath -m "$6")

mkdir -p "$work"
cd "$work"
rm -rf seeds damaged recorded
mkdir seeds damaged recorded
"$make_clip" demo.m2ts
"$make_clip" --xavc demo.mp4
"$write_seeds" clip seeds
ln -sfn "$samples" samples

# Damaged files, each meant to meet a different refusal or an early end.
head -c 10240 demo.m2ts >damaged/demo_10k.m2ts         # too short to find a P picture
head -c 102400 demo.m2ts >damaged/demo_100k.m2ts       # readable, but ends after a few frames
tail -c +101 demo.m2ts >damaged/demo_unaligned.m2ts    # packets no longer start on the sync byte
head -c 31246 demo.mp4 >damaged/demo_half.mp4          # XAVC brand, but the moov box is gone
head -c 120 seeds/still.jpg >damaged/still_cut.jpg     # ends inside the Exif block's first IFD
head -c 100 seeds/uuid.mp4 >damaged/uuid_cut.mp4       # ends inside the Exif block of the uuid box
head -c 1000 /dev/zero >damaged/zeros.m2ts
head -c 3 demo.m2ts >damaged/demo_3bytes.m2ts          # too short to be any clip
# A JPEG whose first segment is a quantisation table, as editors write them: no Exif looked for.
{ printf '\377\330\377\333\000\103\000'; head -c 64 /dev/zero; printf '\377\331'; } >damaged/quantisation_first.jpg
: >damaged/empty.m2ts

# Appends one run to the golden file of FILE (named after its base name): the command line, the
# exit status, then standard output and standard error exactly as written.
run() {
    local file=$1
    shift
    local record
    record=recorded/$(basename "$file").golden
    [[ -f $record ]] || printf '# lumetrak runs over %s; written by run_golden.sh --update, blanks at line ends included\n' "$file" >"$record"
    local status=0
    "$lumetrak" "$@" "$file" >run.out 2>run.err || status=$?
    {
        printf '\n==== lumetrak %s\n' "$*${*:+ }$file"
        printf 'exit status %d\n' "$status"
        echo '---- stdout'
        show run.out
        echo '---- stderr'
        show run.err
    } >>"$record"
    runs=$((runs + 1))
}

# A missing last newline would otherwise merge with the next line of the golden file.
show() {
    cat "$1"
    if [[ -s $1 && -n $(tail -c 1 "$1") ]]; then
        printf '\n[no newline at end]\n'
    fi
}

# A clip with frames: a spread from the first frame, the last frame with the one beyond it (the
# range ends at the last), both again with the measurement, the text blocks, a rate other than
# the clip's own, the frames shown every second, and the subtitles with every line.
clip_runs() {
    local file=$1 last=$2 step=$3
    run "$file" --json --frames "0:$last:$step"
    run "$file" --json --frames "$last:$((last + 1))"
    run "$file" --json --bitrate --frames "0:$last:$step"
    run "$file" --json --bitrate --frames "$last:$((last + 1))"
    run "$file"
    run "$file" --bitrate --frames "0:$last:$step"
    run "$file" --rate 30000/1001 --frames "0:$last:$step"
    run "$file" --json --every 1
    run "$file" --srt --srt-lines date,settings,exposure,camera,gps
}

# A still is printed once whatever frames are asked; the frame size puts " (!)" behind its size.
still_runs() {
    local file=$1
    run "$file" --json --frames 0:2
    run "$file" --json --bitrate --frames 0:2
    run "$file"
    run "$file" --frame-size 1920x1080
    run "$file" --json --frame-size 1920x1080
}

absent=()
present() {
    if [[ -f samples/$1 ]]; then
        return 0
    fi
    echo "sample $1 not present: its runs are left out"
    absent+=("$1.golden")
    return 1
}

runs=0
clip_runs demo.m2ts 249 83
clip_runs demo.mp4 249 83
clip_runs seeds/stream.m2ts 29 7
clip_runs seeds/xavc.mp4 23 5
still_runs seeds/still.jpg
still_runs seeds/udta.mp4
still_runs seeds/uuid.mp4
for file in damaged/*; do
    run "$file"
done
run damaged/demo_100k.m2ts --json --frames 0:249:83
run no_such_clip.m2ts
# Every frame in one run: what a frame shows depends on the frames read before it in the run.
run seeds/stream.m2ts --json --frames 0:29
if present sony_25p.m2ts; then
    clip_runs samples/sony_25p.m2ts 99 11
    run samples/sony_25p.m2ts --json --frames 0:99
fi
if present panasonic_50p_ip.m2ts; then clip_runs samples/panasonic_50p_ip.m2ts 99 11; fi
if present M2TS.mts; then run samples/M2TS.mts; fi
for still in Sony.jpg Panasonic.jpg GPS.jpg; do
    if present "$still"; then still_runs "samples/$still"; fi
done
rm -f run.out run.err
echo "$runs runs of lumetrak recorded in $work/recorded"

if [[ $update -eq 1 ]]; then
    mkdir -p "$golden"
    cp recorded/*.golden "$golden"/
    echo "golden files written to $golden"
fi

failed=0
for record in recorded/*.golden; do
    name=$(basename "$record")
    if [[ ! -f $golden/$name ]]; then
        echo "FAIL: no golden file $golden/$name (write it with --update)"
        failed=1
    elif ! diff -u --label "golden/$name" --label "now/$name" "$golden/$name" "$record"; then
        echo "FAIL: lumetrak's output over ${name%.golden} differs from its golden file"
        failed=1
    fi
done
# A golden file no run writes any more would never be compared again.
for kept in "$golden"/*.golden; do
    [[ -e $kept ]] || continue
    name=$(basename "$kept")
    if [[ ! -f recorded/$name && ! " ${absent[*]} " == *" $name "* ]]; then
        echo "FAIL: no run writes $kept any more; delete it"
        failed=1
    fi
done
if [[ $failed -eq 0 ]]; then
    echo "lumetrak's output matches the golden files"
fi
exit $failed
