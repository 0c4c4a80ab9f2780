#!/usr/bin/env bash
# Takes screenshots of the real program on a virtual X display under a real window
# manager (openbox), so that window frames show, driven by pointer clicks and keys at the
# controls' design positions. Every window, first in the blue skin, then again after
# "Settings > Skins > Black":
#   <skin>-1-tv.png           the TV view (the blue one as the program starts)
#   <skin>-2-radio.png        the radio view with a country chosen
#   <skin>-3-favourites.png   the favourites view (two channels added) with its menu open
#   <skin>-4-settings.png     the settings menu with its "Skins" submenu open
#   <skin>-5-about.png        the about box
#   <skin>-6-exit.png         the exit confirmation
#   <skin>-7-unavailable.png  the channel-unavailable box (a channel that cannot load)
#   <skin>-8-options.png      the options dialog
#   <skin>-9-collapsed.png    the side panel collapsed to its handle
#   <skin>-10-shortcuts.png   the keyboard shortcuts box
#   <skin>-11-languages.png   the settings menu with its "Languages" submenu open
# The window's outer size (frame included) is printed beside the size it should have.
#
# Usage: scripts/screenshots.sh [output folder] [build folder] [language]
#   output folder  default build/screenshots
#   build folder   default build/screenshots-build (configured and built when it has no
#                  bin/pelnatro yet)
#   language       English (default), French or German: stored in settings.xml before the
#                  program starts
# SCREENSHOTS_DISPLAY=N runs the virtual display as :N instead of the first free number.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

if [ "${1:-}" = "--drive" ]; then
    # Runs inside the virtual display: $2 program folder, $3 output folder.
    program=$2
    out=$3
    case "${4:-English}" in
        French) unavailable_title="Chargement de la chaîne" ;;
        German) unavailable_title="Sender wird geladen" ;;
        *) unavailable_title="Channel loading information" ;;
    esac
    shot() {
        sleep 0.8
        import -window root "$out/$1"
        echo "  $out/$1"
    }
    click() {  # x y [button]
        xdotool mousemove --sync "$1" "$2" click "${3:-1}"
        sleep 0.5
    }
    keys() {
        xdotool key --delay 150 "$@"
        sleep 0.4
    }
    wait_window() {  # title; prints the window id
        local id=""
        for _ in $(seq 1 150); do
            id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1 || true)
            [ -n "$id" ] && break
            sleep 0.2
        done
        echo "$id"
    }

    # A neutral desktop, so that the window's edges show against it.
    xsetroot -solid '#6b7785'
    openbox --sm-disable &
    wm=$!
    sleep 1

    # The recorder's marker file makes the record button and the options item appear.
    touch "$program/PelnatroActiveX.dll"
    (cd "$program" && exec ./pelnatro) &
    app=$!
    trap 'kill "$app" "$wm" 2>/dev/null || true' EXIT
    window=$(wait_window "Pelnatro v")
    if [ -z "$window" ]; then
        echo "the window did not appear" >&2
        exit 1
    fi
    # The player's video surface makes the toolkit create the window once more: look again.
    sleep 3
    window=$(wait_window "Pelnatro v")
    # The client area's place on the screen and its size.
    X=$(xwininfo -id "$window" | awk '/Absolute upper-left X/ {print $NF}')
    Y=$(xwininfo -id "$window" | awk '/Absolute upper-left Y/ {print $NF}')
    WIDTH=$(xwininfo -id "$window" | awk '/Width:/ {print $NF}')
    HEIGHT=$(xwininfo -id "$window" | awk '/Height:/ {print $NF}')
    read -r left right top bottom < <(xprop -id "$window" _NET_FRAME_EXTENTS |
        sed 's/.*= //; s/,//g')
    screen=$(xdpyinfo | awk '/dimensions:/ {print $2}')
    echo "window: client ${WIDTH}x${HEIGHT}, frame $((WIDTH + left + right))x$((HEIGHT + top + bottom))" \
        "(screen ${screen}: expected $((${screen%x*} / 2 + 100))x$((${screen#*x} / 2 + 100)))"
    # The side panel is 220 wide at the right; its controls at their design places. The
    # five buttons: SB5 7, SB1 50, SB4 92, SB2 134, SB3 176.
    px=$((X + WIDTH - 220))
    buttons_y=$((Y + HEIGHT - 85 + 12))
    row_y() { echo $((Y + 138 + 20 * $1 + 10)); }
    tv() { click $((px + 5 + 40)) $((Y + 12)); }
    radio() { click $((px + 98 + 40)) $((Y + 12)); }
    favourites() { click $((px + 5 + 30)) $((Y + 24 + 12)); }
    settings_menu() { click $((px + 134 + 20)) "$buttons_y"; }

    # Two TV channels into the favourites: right click a row, first menu item.
    for row in 0 2; do
        click $((px + 60)) "$(row_y "$row")" 3
        keys Down Return
    done

    for skin in blue black; do
        if [ "$skin" = black ]; then
            settings_menu
            keys Down Right Down Return  # Skins > Black
        fi
        tv
        shot "$skin-1-tv.png"

        # Radio stations, then the second country of the country box, its list open.
        radio
        click $((px + 110)) $((Y + 61))
        keys Down Down Return
        shot "$skin-2-radio.png"

        # Favourites with the favourites button's menu open.
        favourites
        click $((px + 92 + 20)) "$buttons_y"
        shot "$skin-3-favourites.png"
        keys Escape

        # The settings menu with its skins submenu open.
        settings_menu
        keys Down Right
        shot "$skin-4-settings.png"
        keys Escape Escape

        # Help button, "About".
        click $((px + 176 + 21)) "$buttons_y"
        keys Down Return
        shot "$skin-5-about.png"
        keys Escape

        # The window's close button asks for confirmation; Escape keeps the program.
        xdotool windowactivate --sync "$window" key --clearmodifiers alt+F4
        shot "$skin-6-exit.png"
        keys Escape

        # A TV channel whose stream cannot be loaded.
        tv
        xdotool mousemove --sync $((px + 60)) "$(row_y 1)" click --repeat 2 1
        box=$(wait_window "$unavailable_title")
        [ -n "$box" ] || echo "  (the channel-unavailable box did not appear)" >&2
        shot "$skin-7-unavailable.png"
        keys Return

        # Settings, "Options".
        settings_menu
        keys Down Down Return
        shot "$skin-8-options.png"
        keys Escape

        # Help button, "Keyboard shortcuts"; Enter closes the box.
        click $((px + 176 + 21)) "$buttons_y"
        keys Down Down Return
        shot "$skin-10-shortcuts.png"
        keys Return

        # The settings menu with its languages submenu open.
        settings_menu
        keys Down Down Down Right
        shot "$skin-11-languages.png"
        keys Escape Escape

        # The side panel collapsed to its handle (at the panel's edge, half the outer
        # height less 50 down), then expanded again.
        handle_y=$((Y + (HEIGHT + top + bottom) / 2 - 50 + 5))
        click $((px + 4)) "$handle_y"
        shot "$skin-9-collapsed.png"
        click $((X + WIDTH - 7 + 4)) "$handle_y"
    done
    exit 0
fi

out=$(realpath -m "${1:-build/screenshots}")
build=$(realpath -m "${2:-build/screenshots-build}")
language=${3:-English}
case "$language" in
    English | French | German) ;;
    *)
        echo "unknown language: $language (English, French or German)" >&2
        exit 2
        ;;
esac

bash scripts/install-deps.sh
if [ ! -x "$build/bin/pelnatro" ]; then
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPELNATRO_TESTS=OFF \
        -DPELNATRO_BENCHMARKS=OFF
    cmake --build "$build" --target pelnatro --parallel 2
fi

# A fresh program folder: the program with its modules and files, and the sample
# catalogue; no favourites and no settings yet.
program=$(mktemp -d)
trap 'rm -rf "$program"' EXIT
cp "$build/bin/pelnatro" "$build"/bin/*.so "$build/bin/Vista.ico" "$build"/bin/Localizer_*.xml \
    "$program/"
cp demo/DataTV.xml "$program/"
printf '<?xml version="1.0"?>\n<Settings><Language>%s</Language></Settings>\n' "$language" \
    >"$program/settings.xml"
mkdir -p "$out"

echo "screenshots:"
# -noreset: the server keeps the desktop colour when the client that set it leaves.
display=(-a)
if [ -n "${SCREENSHOTS_DISPLAY:-}" ]; then
    display=(-n "$SCREENSHOTS_DISPLAY")
fi
xvfb-run "${display[@]}" -s "-screen 0 1280x800x24 -noreset" \
    bash "$root/scripts/screenshots.sh" --drive "$program" "$out" "$language"
