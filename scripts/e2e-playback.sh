#!/usr/bin/env bash
# End to end on a virtual X display under a real window manager: the real program starts
# from an empty folder against the demo catalogue service, plays a demo TV channel (the
# screenshot must show a moving picture, not black; a double-click shows it on the whole
# screen, Escape ends that), records it for a few seconds, stops,
# and the recording must be a file that ffprobe reads with the time recorded.
#
# Usage: scripts/e2e-playback.sh [output folder] [build folder]
#   output folder  default build/e2e (screenshots and the recording land here)
#   build folder   default build/release (configured and built when it has no bin/pelnatro)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

if [ "${1:-}" = "--drive" ]; then
    # Runs inside the virtual display: $2 program folder, $3 output folder.
    program=$2
    out=$3
    shot() {
        sleep 0.5
        import -window root "$out/$1"
        echo "  $out/$1"
    }
    click() {  # x y [repeat], relative to the window's client area
        xdotool mousemove --window "$window" --sync "$1" "$2" click --repeat "${3:-1}" --delay 80 1
        sleep 0.5
    }
    # Mean brightness (0..1) and the spread of the player area of a screenshot.
    brightness() {  # file x y w h
        convert "$1" -crop "$4x$5+$2+$3" +repage -colorspace Gray -format '%[fx:mean] %[fx:standard_deviation]\n' info:
    }
    # A signature of the pixels alone of the player area (the files also hold their times).
    pixels() {  # file x y w h
        convert "$1" -crop "$4x$5+$2+$3" +repage -format '%#' info:
    }

    xsetroot -solid '#6b7785'
    openbox --sm-disable &
    wm=$!
    trayer --edge bottom --align right --widthtype pixel --width 120 --height 24 &
    tray=$!
    sleep 1

    (cd "$program" && exec ./pelnatro) 2> "$out/program.log" &
    app=$!
    trap 'kill "$app" "$wm" "$tray" 2>/dev/null || true' EXIT
    window=""
    for _ in $(seq 1 150); do
        window=$(xdotool search --onlyvisible --name "Pelnatro v\\." 2>/dev/null | head -n 1 || true)
        [ -n "$window" ] && break
        sleep 0.2
    done
    if [ -z "$window" ]; then
        echo "e2e: the window did not appear" >&2
        cat "$out/program.log" >&2
        exit 1
    fi
    # The player loads once the window is drawn.
    sleep 3
    eval "$(xdotool getwindowgeometry --shell "$window")"  # X Y WIDTH HEIGHT
    px=$((WIDTH - 220))
    row_y() { echo $((138 + 20 * $1 + 10)); }
    buttons_y=$((HEIGHT - 85 + 12))
    shot 1-started.png

    # The first TV channel, double-clicked.
    click $((px + 60)) "$(row_y 0)" 2
    sleep 6
    shot 2-playing.png
    video_w=$((WIDTH - 220))
    read -r mean spread < <(brightness "$out/2-playing.png" $((X + 20)) $((Y + 20)) $((video_w - 40)) $((HEIGHT - 120)))
    echo "e2e: player area brightness $mean, spread $spread"
    if awk -v m="$mean" -v s="$spread" 'BEGIN { exit !(m < 0.03 && s < 0.02) }'; then
        echo "e2e: the player area is black: nothing plays" >&2
        cat "$out/program.log" >&2
        exit 1
    fi
    sleep 1
    shot 3-playing-later.png
    area=($((X + 20)) $((Y + 20)) $((video_w - 40)) $((HEIGHT - 120)))
    if [ "$(pixels "$out/2-playing.png" "${area[@]}")" = \
        "$(pixels "$out/3-playing-later.png" "${area[@]}")" ]; then
        echo "e2e: the picture does not move" >&2
        exit 1
    fi

    # A double-click on the picture shows it on the whole screen; Escape ends that.
    click 200 200 2
    sleep 1
    shot 3-full-screen.png
    read -r full_w full_h < <(xdotool getactivewindow getwindowgeometry --shell |
        awk -F= '/^WIDTH/ {w=$2} /^HEIGHT/ {h=$2} END {print w, h}')
    if [ "$full_w x $full_h" != "1280 x 800" ]; then
        echo "e2e: a double-click on the picture did not show it on the whole screen ($full_w x $full_h)" >&2
        exit 1
    fi
    xdotool key Escape
    sleep 1
    if xdotool getactivewindow getwindowgeometry | grep -q "1280x800"; then
        echo "e2e: Escape did not end the full-screen picture" >&2
        exit 1
    fi

    # Record for six seconds with the record button (the leftmost one), then stop.
    recording_from=$EPOCHREALTIME
    click $((px + 7 + 20)) "$buttons_y"
    sleep 6
    shot 4-recording.png
    recorders=$(pgrep -c -f "ffmpeg .*-i http" || true)
    echo "e2e: recorders running while recording: $recorders"
    click $((px + 7 + 20)) "$buttons_y"
    awk -v a="$recording_from" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.1f\n", b - a }' \
        > "$out/recorded-seconds"
    sleep 3
    shot 5-stopped.png
    if pgrep -a -f "ffmpeg .*-i http"; then
        echo "e2e: the recorder still runs after the recording was stopped" >&2
        exit 1
    fi
    exit 0
fi

source scripts/e2e-demo.sh
e2e_prepare "${1:-}" "${2:-}" build/e2e
e2e_serve
e2e_program

xvfb-run -a -s "-screen 0 1280x800x24" bash "$0" --drive "$program" "$out"

# The recording lands in the folder the settings name (the user's videos folder at first).
recording=$(find "$work" -name '*.wmv' | head -n 1)
if [ -z "$recording" ]; then
    echo "e2e: no recording was written" >&2
    exit 1
fi
cp "$recording" "$out/recording.wmv"
duration=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$out/recording.wmv")
streams=$(ffprobe -v error -show_entries stream=codec_type -of csv=p=0 "$out/recording.wmv" | sort | tr '\n' ' ')
recorded=$(cat "$out/recorded-seconds")
echo "e2e: recording $(basename "$recording"): ${duration} s for ${recorded} s recorded, streams: $streams"
if [ "$streams" != "audio video " ]; then
    echo "e2e: the recording lacks a stream" >&2
    exit 1
fi
if ! awk -v d="$duration" -v r="$recorded" 'BEGIN { exit !(d >= r - 3 && d <= r + 3) }'; then
    echo "e2e: the recording lasts $duration s, but $recorded s were recorded" >&2
    exit 1
fi
ffmpeg -v error -i "$out/recording.wmv" -frames:v 1 -y "$out/6-recording-frame.png"
echo "e2e: passed; screenshots in $out"
