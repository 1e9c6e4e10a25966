#!/usr/bin/env bash
# Runs the Linux lumetrak and the cross-built lumetrak.exe (under Wine) on the same clips and
# requires the same exit status and byte-for-byte the same standard output. Error messages may
# end their lines differently (stderr stays in text mode on Windows), so stderr is compared with
# carriage returns removed.
#
# Usage: compare_windows_cli.sh LINUX_CLI WINDOWS_EXE MAKE_CLIP SAMPLES_DIR WORK_DIR
# Exits 77, which CTest reports as skipped, when Wine is not installed.
set -euo pipefail

if [[ $# -ne 5 ]]; then
    echo "usage: $0 LINUX_CLI WINDOWS_EXE MAKE_CLIP SAMPLES_DIR WORK_DIR" >&2
    exit 2
fi
linux_cli=$(realpath "$1")
windows_exe=$(realpath -m "$2")
make_clip=$(realpath "$3")
samples=$(realpath -m "$4")
work=$5

# Debian's wine package puts the launcher on the PATH; wine64 alone leaves it in /usr/lib/wine.
wine=$(command -v wine || command -v wine64 || true)
if [[ -z $wine && -x /usr/lib/wine/wine64 ]]; then
    wine=/usr/lib/wine/wine64
fi
if [[ -z $wine ]]; then
    echo "Wine is not installed: the Windows command is not compared"
    exit 77
fi
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
if [[ ! -f $windows_exe ]]; then
    echo "no Windows build at $windows_exe (cross-build it first, or configure without LUMETRAK_WINDOWS_CLI)" >&2
    exit 1
fi

mkdir -p "$work"
cd "$work"
# A Wine prefix of this build tree's own, so nothing depends on ~/.wine; no Mono or Gecko
# installer prompts, no window, no debug chatter mixed into stderr.
export WINEPREFIX="$PWD/wineprefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree=;mshtml="
unset DISPLAY WAYLAND_DISPLAY
if [[ ! -f $WINEPREFIX/system.reg ]]; then
    echo "creating the Wine prefix $WINEPREFIX"
    "$wine" wineboot --init >wineboot.log 2>&1 || { cat wineboot.log; exit 1; }
    "$wineserver" -w
fi

"$make_clip" demo.m2ts
"$make_clip" --xavc demo.mp4
cp demo.m2ts "démo_日本.m2ts"
ln -sfn "$samples" samples
# A folder of clips, a still where the samples have one, a damaged file and a sub-folder.
rm -rf folder
mkdir -p folder/day2
cp demo.m2ts folder/a.m2ts
cp demo.mp4 folder/day2/b.mp4
head -c 1000 /dev/zero >folder/broken.mts
if [[ -f samples/GPS.jpg ]]; then
    cp samples/GPS.jpg folder/still.jpg
fi

cases=(
    "--frame 0 demo.m2ts"
    "--frames 0:249:37 demo.m2ts"
    "--json --frames 0:249:37 demo.m2ts"
    "--rate 30000/1001 --frames 0:60:20 demo.m2ts"
    "--frame 250 demo.m2ts"
    "no_such_clip.m2ts"
    "--frames 9:3 demo.m2ts"
    "--bogus demo.m2ts"
    "--help"
    "--version"
    "--bitrate --frames 0:249:60 demo.m2ts"
    "--bitrate --frames 0:249:60 demo.mp4"
    "--json --frame 17 demo.mp4"
    "--json --frame 3 démo_日本.m2ts"
    "nö_such_clip.m2ts"
    "folder"
    "-r --json --frames 240: folder"
    "-r --every 2.5 folder demo.m2ts"
    "--time 00:00:03;05 demo.m2ts"
    "--from 1.5 --to 3 --every 0.5 --json demo.mp4"
    "--srt demo.m2ts"
    "--srt --srt-lines date,gps,camera demo.mp4"
    "-- demo.m2ts"
    "--gpx demo.m2ts"
    "--gpx --every 1 demo.m2ts"
    "--gpx -r folder"
    "--csv --frames 0:249:37 demo.m2ts"
    "--csv --scan demo.mp4"
    "-r --csv folder"
)
for sample in sony_25p.m2ts panasonic_50p_ip.m2ts; do
    if [[ -f samples/$sample ]]; then
        cases+=("--frames 0:99:9 samples/$sample" "--json --frames 0:99:9 samples/$sample")
    else
        echo "sample $sample not present: its cases are left out"
    fi
done
if [[ -f samples/M2TS.mts ]]; then
    cases+=("--frame 0 samples/M2TS.mts")
fi
for still in Sony.jpg Panasonic.jpg GPS.jpg; do
    if [[ -f samples/$still ]]; then
        cases+=("samples/$still" "--json --frame-size 1920x1080 samples/$still")
    fi
done

same=0
differ=0
for arguments in "${cases[@]}"; do
    # The arguments are plain words: word splitting is wanted here.
    # shellcheck disable=SC2086
    {
        set +e
        "$linux_cli" $arguments >linux.out 2>linux.err
        linux_status=$?
        "$wine" "$windows_exe" $arguments >windows.out 2>windows.err
        windows_status=$?
        # lumetrak never fails without a word: a failure with no output at all is Wine not
        # starting the program (seen now and then on a busy machine), so it is tried once more.
        if [[ $windows_status -ne 0 && ! -s windows.out && ! -s windows.err ]]; then
            echo "no output from Wine (status $windows_status): trying once more"
            "$wine" "$windows_exe" $arguments >windows.out 2>windows.err
            windows_status=$?
        fi
        set -e
    }
    tr -d '\r' <windows.err >windows.err.lf
    problems=()
    [[ $linux_status == "$windows_status" ]] || problems+=("exit status: Linux $linux_status, Windows $windows_status")
    cmp -s linux.out windows.out || problems+=("standard output differs")
    cmp -s linux.err windows.err.lf || problems+=("standard error differs")
    if [[ ${#problems[@]} -eq 0 ]]; then
        echo "same:   lumetrak $arguments (exit $linux_status)"
        same=$((same + 1))
        continue
    fi
    differ=$((differ + 1))
    echo "DIFFER: lumetrak $arguments"
    printf '  %s\n' "${problems[@]}"
    cmp linux.out windows.out || true
    diff -u --label linux.out --label windows.out linux.out windows.out | head -n 60 || true
    diff -u --label linux.err --label windows.err linux.err windows.err.lf | head -n 20 || true
done
# Subtitles and GPS tracks written into a folder: the same files with the same bytes (the XAVC
# clip holds no position, so its track is not among them).
declare -A a_file_written=([srt]=day2/b.srt [gpx]=a.gpx)
for form in srt gpx; do
    rm -rf "${form}_linux" "${form}_windows"
    set +e
    "$linux_cli" "--$form" -r -o "${form}_linux" folder >/dev/null 2>&1
    "$wine" "$windows_exe" "--$form" -r -o "${form}_windows" folder >/dev/null 2>&1
    # No folder at all: Wine did not start the program, as above; tried once more.
    if [[ ! -d ${form}_windows ]]; then
        echo "no folder from Wine: trying once more"
        "$wine" "$windows_exe" "--$form" -r -o "${form}_windows" folder >/dev/null 2>&1
    fi
    set -e
    if diff -r "${form}_linux" "${form}_windows" >"$form.diff" && [[ -f ${form}_windows/${a_file_written[$form]} ]]; then
        echo "same:   lumetrak --$form -r -o FOLDER folder (the files written)"
        same=$((same + 1))
    else
        echo "DIFFER: lumetrak --$form -r -o FOLDER folder (the files written)"
        head -n 40 "$form.diff"
        differ=$((differ + 1))
    fi
done
"$wineserver" -w
echo "Windows command under Wine: $same cases the same, $differ differ"
[[ $differ -eq 0 ]]
