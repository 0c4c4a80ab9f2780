#!/usr/bin/env bash
# Takes screenshots of the real window on a virtual X display, driven by pointer clicks
# at the controls' design positions:
#   1-tv.png          the TV view as the program starts
#   2-radio.png       the radio view with a country chosen
#   3-favourites.png  the favourites view (two channels added first) with its menu open
#   4-about.png       the about box
#
# Usage: scripts/screenshots.sh [output folder] [build folder]
#   output folder  default build/screenshots
#   build folder   default build/screenshots-build (configured and built when it has no
#                  bin/pelnatro yet)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

if [ "${1:-}" = "--drive" ]; then
    # Runs inside the virtual display: $2 program folder, $3 output folder.
    program=$2
    out=$3
    shot() {
        sleep 0.6
        import -window root "$out/$1"
        echo "  $out/$1"
    }
    click() {  # x y [button]
        xdotool mousemove --sync "$1" "$2" click "${3:-1}"
        sleep 0.4
    }

    # A neutral desktop, so that the window's edges show against it (the player area is
    # black, as an empty display's root would be).
    xsetroot -solid '#6b7785'

    (cd "$program" && exec ./pelnatro) &
    app=$!
    trap 'kill "$app" 2>/dev/null || true' EXIT
    window=""
    for _ in $(seq 1 100); do
        window=$(xdotool search --onlyvisible --name "Pelnatro" 2>/dev/null | head -n 1 || true)
        [ -n "$window" ] && break
        sleep 0.2
    done
    if [ -z "$window" ]; then
        echo "the window did not appear" >&2
        exit 1
    fi
    sleep 1.5
    eval "$(xdotool getwindowgeometry --shell "$window")"  # X Y WIDTH HEIGHT
    # The side panel is 220 wide at the right; its controls at their design places.
    px=$((X + WIDTH - 220))
    buttons_y=$((Y + HEIGHT - 85 + 12))
    row_y() { echo $((Y + 138 + 20 * $1 + 10)); }

    shot 1-tv.png

    # Two TV channels into the favourites: right click a row, first menu item.
    for row in 0 2; do
        click $((px + 60)) "$(row_y "$row")" 3
        xdotool key Down Return
        sleep 0.3
    done

    # Radio stations, then the second country of the country box.
    click $((px + 98 + 40)) $((Y + 12))
    click $((px + 110)) $((Y + 61))
    xdotool key Down Down Return
    shot 2-radio.png

    # Favourites with the favourites button's menu open (four buttons without the
    # recorder: SB4 is the second, at 60).
    click $((px + 5 + 30)) $((Y + 24 + 12))
    click $((px + 60 + 26)) "$buttons_y"
    shot 3-favourites.png
    xdotool key Escape
    sleep 0.3

    # Help button (the last, at 166), "About".
    click $((px + 166 + 26)) "$buttons_y"
    xdotool key Down Return
    shot 4-about.png
    xdotool key Escape
    exit 0
fi

out=$(realpath -m "${1:-build/screenshots}")
build=$(realpath -m "${2:-build/screenshots-build}")

bash scripts/install-deps.sh
if [ ! -x "$build/bin/pelnatro" ]; then
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPELNATRO_TESTS=OFF \
        -DPELNATRO_BENCHMARKS=OFF
    cmake --build "$build" --target pelnatro --parallel 2
fi

# A fresh program folder: the program and the sample catalogue, no favourites yet.
program=$(mktemp -d)
trap 'rm -rf "$program"' EXIT
cp "$build/bin/pelnatro" "$program/"
cp demo/DataTV.xml "$program/"
mkdir -p "$out"

echo "screenshots:"
# -noreset: the server keeps the desktop colour when the client that set it leaves.
xvfb-run -a -s "-screen 0 1280x800x24 -noreset" bash "$root/scripts/screenshots.sh" --drive "$program" "$out"
