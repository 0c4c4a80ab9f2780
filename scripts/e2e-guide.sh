#!/usr/bin/env bash
# End to end on a virtual X display: the demo catalogue service publishes the demo guide, the
# real program fetches it once its window shows, now and next shows under the list, the
# schedule of a channel opens (Ctrl+G) and "Record" records the programme on now, which the
# options dialog lists and cancels; the recording must be a file ffprobe reads. Then the
# same window and schedule in the black skin. Screenshots of every step.
#
# Usage: scripts/e2e-guide.sh [output folder] [build folder]
#   output folder  default build/e2e-guide
#   build folder   default build/release (configured and built when it has no bin/pelnatro)
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${1:-}" = "--drive" ]; then
    program=$2
    out=$3
    shot() {
        sleep 0.5
        import -window root "$out/$1"
        echo "  $out/$1"
    }
    click() {  # window x y [repeat], relative to the window's client area
        xdotool mousemove --window "$1" --sync "$2" "$3" click --repeat "${4:-1}" --delay 80 1
        sleep 0.5
    }
    find_window() {  # name pattern
        local found=""
        for _ in $(seq 1 100); do
            found=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | tail -n 1 || true)
            [ -n "$found" ] && break
            sleep 0.2
        done
        echo "$found"
    }

    xsetroot -solid '#6b7785'
    openbox --sm-disable &
    wm=$!
    sleep 1
    (cd "$program" && exec ./pelnatro) 2> "$out/program.log" &
    app=$!
    trap 'kill "$app" "$wm" 2>/dev/null || true' EXIT
    window=$(find_window "Pelnatro v\\.")
    [ -n "$window" ] || { echo "e2e: the window did not appear" >&2; exit 1; }
    sleep 4
    window=$(find_window "Pelnatro v\\.")
    eval "$(xdotool getwindowgeometry --shell "$window")"
    px=$((WIDTH - 220))
    row_y() { echo $((138 + 20 * $1 + 10)); }
    buttons_y=$((HEIGHT - 85 + 12))

    # "Cinéma Étoile", the fourth TV channel, selected and played.
    click "$window" $((px + 60)) "$(row_y 3)" 2
    sleep 4
    shot 1-now-and-next.png

    xdotool key ctrl+g
    dialog=$(find_window "Programme guide: ")
    [ -n "$dialog" ] || { echo "e2e: the schedule did not open" >&2; exit 1; }
    sleep 1
    shot 2-schedule.png
    eval "$(xdotool getwindowgeometry --shell "$dialog")"
    click "$dialog" $((WIDTH - 121)) $((HEIGHT - 23))
    shot 3-recording-set.png
    xdotool key Escape
    sleep 6
    recorders=$(pgrep -c -P "$app" -x ffmpeg || true)
    echo "e2e: recorders running for the scheduled programme: $recorders"
    [ "$recorders" -ge 1 ] || { echo "e2e: the scheduled recording did not start" >&2; exit 1; }

    # Options (the settings button's second item) lists it; it is cancelled there.
    eval "$(xdotool getwindowgeometry --shell "$window")"
    click "$window" $((px + 7 + 20 + 3 * 42)) "$buttons_y"
    xdotool key Down Down Return
    options=$(find_window "^Options$")
    [ -n "$options" ] || { echo "e2e: the options dialog did not open" >&2; exit 1; }
    sleep 1
    eval "$(xdotool getwindowgeometry --shell "$options")"
    click "$options" 227 90
    shot 4-options.png
    click "$options" $((WIDTH - 61)) $((HEIGHT - 65))
    sleep 3
    shot 5-cancelled.png
    xdotool key Escape
    if pgrep -a -P "$app" -x ffmpeg; then
        echo "e2e: the recorder still runs after the recording was cancelled" >&2
        exit 1
    fi

    # The black skin: the settings button, Skin, Black.
    eval "$(xdotool getwindowgeometry --shell "$window")"
    click "$window" $((px + 7 + 20 + 3 * 42)) "$buttons_y"
    xdotool key Down Return
    sleep 0.5
    xdotool key Down Return
    sleep 2
    click "$window" $((px + 60)) "$(row_y 4)"
    shot 6-black-now-and-next.png
    xdotool key ctrl+g
    sleep 2
    shot 7-black-schedule.png
    exit 0
fi

source scripts/e2e-demo.sh
e2e_prepare "${1:-}" "${2:-}" build/e2e-guide
bash scripts/make-demo-guide.sh "$build/bin/pelnatro-cli" \
    "$work/store/versions/$(cat "$work/store/current").xml" "$work/guide.xml"
"$build/bin/pelnatro-catalogue-service" guide publish --store "$work/store" "$work/guide.xml"
e2e_serve
e2e_program
export XDG_CACHE_HOME="$work/cache"

xvfb-run -a -s "-screen 0 1280x800x24" bash "$0" --drive "$program" "$out"

if ! grep -q "GET /tv/guide.xml.gz 200" "$out/service.log"; then
    echo "e2e: the program did not fetch the guide" >&2
    exit 1
fi
recording=$(find "$work" -name '*.wmv' | head -n 1)
if [ -z "$recording" ]; then
    echo "e2e: the scheduled recording wrote no file" >&2
    exit 1
fi
cp "$recording" "$out/recording.wmv"
duration=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$out/recording.wmv")
echo "e2e: scheduled recording $(basename "$recording"): ${duration} s"
if ! awk -v d="$duration" 'BEGIN { exit !(d >= 3) }'; then
    echo "e2e: the recording is too short" >&2
    exit 1
fi
cp "$program/settings.xml" "$out/settings.xml"
echo "e2e: passed; screenshots in $out"
