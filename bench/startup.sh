#!/usr/bin/env bash
# Start-up of the real program on a generated catalogue, on a virtual X display: the time
# from starting the program to the map of its window that stays (a window the program
# destroys on the way does not count), beside a Qt Widgets window with one label (plain,
# and with the OpenGL contexts shared as the program shares them) and VLC's empty window
# (when vlc is installed) started in the same run on the same display, as ratios; and the
# program's resident memory once the list is shown (with the peak). Each run starts the program afresh in a program folder
# holding the program, its modules and texts, and the catalogue; the program brings the
# catalogue up to date at start from a local catalogue service that holds the same version,
# so its reply is an up-to-date one. The first run merges the fresh catalogue (it is not yet
# in the form the program saves), the second lists the merged file and keeps its lists, and
# the runs after it are starts on a catalogue the program has listed before.
#
# Usage: bench/startup.sh [build folder] [items] [runs]
#   build folder  default build/startup-bench; configured as Release when new, and the
#                 program and mainform_guibench (which writes the catalogue) are brought
#                 up to date
#   items         default 100000; 0 starts on the demo catalogue
#   runs          default 3
#
# PELNATRO_TRACE_STARTUP=1 in the environment makes the program print the time of each
# start-up step to the standard error; those lines are shown with each run.
set -euo pipefail
export LC_ALL=C
cd "$(dirname "$0")/.."

microseconds() {  # the current time
    local now=$EPOCHREALTIME
    echo "${now/./}"
}

# Watches the X server's reports of top-level windows, each timed as it is read: one line
# per report, "M <microseconds> <window>" for a map and "D <microseconds> <window>" for a
# destruction, into $1 until the watcher ($2 holds its pid) is stopped.
watch_windows() {
    local out=$1 pidfile=$2
    {
        # Line-buffered: each report is read as the X server sends it.
        stdbuf -oL xev -root -event substructure 2>/dev/null &
        echo $! >"$pidfile"
        wait
    } | while IFS= read -r line; do
        case $line in
            MapNotify*) kind=M when=$(microseconds) ;;
            DestroyNotify*) kind=D when=$(microseconds) ;;
            *"event 0x"*"window 0x"*)
                if [ -n "${kind:-}" ]; then
                    id=${line#*window }
                    echo "$kind $when ${id%%,*}"
                fi
                kind=""
                ;;
            *Notify*) kind="" ;;
        esac
    done >"$out"
}

# Starts a command in folder $1 and waits for a window whose WM_NAME matches the pattern $2,
# then $3 seconds more, during which the window may be destroyed and made again; $4... is
# the command. Prints the milliseconds from the start to the map of the matching window
# that stays (not destroyed by then), the number of matching windows destroyed on the way,
# and the command's pid (the command goes on running). Fails, ending the command, when no
# matching window stays within 60 s.
time_window() {
    local folder=$1 title=$2 settle=$3
    shift 3
    local events=$folder/windows.txt pidfile=$folder/xev.pid
    : >"$events"
    watch_windows "$events" "$pidfile" &
    local watcher=$!
    sleep 1  # xev has connected and chosen its events
    local start
    start=$(microseconds)
    (cd "$folder" && exec "$@") >/dev/null 2>"$folder/stderr.txt" &
    local app=$!
    local found="" checked=0 complete=0 deadline=$((start + 60000000))
    declare -A named=()
    while [ -z "$found" ]; do
        if ! kill -0 "$app" 2>/dev/null || (($(microseconds) > deadline)); then
            echo "$1: no window matching $title (within 60 s):" >&2
            cat "$folder/stderr.txt" >&2
            kill "$app" 2>/dev/null || true
            kill "$(cat "$pidfile")" 2>/dev/null || true
            return 1
        fi
        # Each window's name is asked for as soon as its map is read: a window that is
        # destroyed soon after is named too. A last line still being written waits.
        complete=$(wc -l <"$events")
        mapfile -t lines <"$events"
        while ((checked < complete)); do
            read -r kind when id <<<"${lines[checked]}"
            checked=$((checked + 1))
            if [ "$kind" = M ] && xprop -id "$id" WM_NAME 2>/dev/null | grep -q "$title"; then
                named[$id]=1
                found=$id
            fi
        done
        [ -n "$found" ] || sleep 0.01
    done
    sleep "$settle"
    complete=$(wc -l <"$events")
    mapfile -t lines <"$events"
    while ((checked < complete)); do
        read -r kind when id <<<"${lines[checked]}"
        checked=$((checked + 1))
        if [ "$kind" = M ] && xprop -id "$id" WM_NAME 2>/dev/null | grep -q "$title"; then
            named[$id]=1
        fi
    done
    kill "$(cat "$pidfile")" 2>/dev/null || true
    wait "$watcher" 2>/dev/null || true
    local stays="" destroyed=0
    declare -A map_time=() gone=()
    while read -r kind when id; do
        if [ "$kind" = M ]; then
            map_time[$id]=$when
        else
            gone[$id]=1
        fi
    done <"$events"
    for id in "${!named[@]}"; do
        if [ -n "${gone[$id]:-}" ]; then
            destroyed=$((destroyed + 1))
        elif [ -z "$stays" ] || ((map_time[$id] > map_time[$stays])); then
            stays=$id
        fi
    done
    if [ -z "$stays" ]; then
        echo "$1: its window did not stay" >&2
        kill "$app" 2>/dev/null || true
        return 1
    fi
    echo "$(((map_time[$stays] - start) / 1000)) $destroyed $app"
}

stop() {  # ends the program $1 and waits for its end (it is not this shell's child)
    kill "$1" 2>/dev/null || true
    while kill -0 "$1" 2>/dev/null; do
        sleep 0.05
    done
}

ratio() {  # $1 / $2 with two decimals
    awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else printf "-" }'
}

if [ "${1:-}" = "--drive" ]; then
    # Runs inside the virtual display: $2 program folder, $3 runs, $4 the one-label window.
    program=$2
    runs=$3
    label=$4
    vlc=$(command -v vlc || true)
    if [ -z "$vlc" ]; then
        echo "vlc is not installed: its empty window is not measured"
    fi
    others=$(mktemp -d)
    trap 'rm -rf "$others"' EXIT
    vlc_command=("$vlc")
    if [ -n "$vlc" ] && [ "$(id -u)" -eq 0 ]; then
        # VLC refuses to run as root: it runs as nobody, with a home folder of its own
        # holding the display's key.
        mkdir -m 777 "$others/vlc-home"
        chmod 755 "$others"
        cp "$XAUTHORITY" "$others/vlc-home/.Xauthority"
        chmod 644 "$others/vlc-home/.Xauthority"
        vlc_command=(env XAUTHORITY="$others/vlc-home/.Xauthority" HOME="$others/vlc-home" setpriv --reuid=65534 --regid=65534
            --clear-groups "$vlc")
    fi
    for run in $(seq 1 "$runs"); do
        # The program's main window, followed until the player has been loaded.
        app=""
        read -r shown destroyed app < <(time_window "$program" '"  Pelnatro v\.' 3 ./pelnatro)
        [ -n "$app" ] || exit 1
        # Processor time of the program up to about then (user and system, in clock ticks).
        ticks=$(sed 's/.*) //' "/proc/$app/stat" | awk '{ print $12 + $13 }')
        rss=$(awk '/^VmRSS:/ { print $2 }' "/proc/$app/status")
        peak=$(awk '/^VmHWM:/ { print $2 }' "/proc/$app/status")
        stop "$app"
        printf 'run %d: the window that stays mapped after %d ms (%d main windows destroyed' \
            "$run" "$shown" "$destroyed"
        printf ' on the way; %d ms of processor time by 3 s later);' \
            $((ticks * 1000 / $(getconf CLK_TCK)))
        printf ' resident memory %d MB (peak %d MB)\n' $((rss / 1024)) $((peak / 1024))
        grep '^startup:' "$program/stderr.txt" | sed 's/^/    /' || true

        app=""
        read -r plain _ app < <(time_window "$others" '"One label window"' 0.5 "$label")
        [ -n "$app" ] || exit 1
        stop "$app"
        app=""
        read -r shared _ app < <(time_window "$others" '"One label window"' 0.5 "$label" \
            --shared-gl)
        [ -n "$app" ] || exit 1
        stop "$app"
        printf '    one-label Qt window %d ms (ratio %s), with shared OpenGL contexts %d ms' \
            "$plain" "$(ratio "$shown" "$plain")" "$shared"
        printf ' (ratio %s)\n' "$(ratio "$shown" "$shared")"
        if [ -n "$vlc" ]; then
            app=""
            read -r empty _ app < <(time_window "$others" 'VLC' 0.5 "${vlc_command[@]}" \
                --no-video-title-show --no-qt-privacy-ask)
            [ -n "$app" ] || exit 1
            stop "$app"
            printf '    VLC empty window %d ms (ratio %s)\n' "$empty" "$(ratio "$shown" "$empty")"
        fi
    done
    exit 0
fi

build=$(realpath -m "${1:-build/startup-bench}")
items=${2:-100000}
runs=${3:-3}

if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPELNATRO_TESTS=OFF >/dev/null
fi
type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt")
if [ "$type" != "Release" ]; then
    echo "note: $build is a ${type:-default} build, not Release" >&2
fi
cmake --build "$build" --target pelnatro mainform_guibench pelnatro-catalogue-service \
    label_window --parallel 2 >/dev/null

program=$(mktemp -d)
store=$(mktemp -d)
rm -rf "$store"
service=""
trap '[ -z "$service" ] || kill "$service" 2>/dev/null || true; rm -rf "$program" "$store"' EXIT
cp "$build/bin/pelnatro" "$build"/bin/*.so "$build"/bin/Localizer_*.xml "$program/"
if [ "$items" = 0 ]; then
    cp demo/DataTV.xml "$program/DataTV.xml"
    echo "$program/DataTV.xml: the demo catalogue"
else
    "$build/bin/mainform_guibench" --write-catalogue "$program/DataTV.xml" "$items"
fi

# The service holds the catalogue's own version: every start gets an up-to-date reply.
"$build/bin/pelnatro-catalogue-service" publish --init --force --store "$store" \
    "$program/DataTV.xml" >/dev/null
"$build/bin/pelnatro-catalogue-service" serve --store "$store" --port 0 \
    >"$program/service.out" 2>/dev/null &
service=$!
for _ in $(seq 1 100); do
    grep -q "listening on" "$program/service.out" 2>/dev/null && break
    sleep 0.1
done
echo "http://$(sed -n 's/^listening on //p' "$program/service.out")/tv/service.asmx" \
    >"$program/mod64.dll"

xvfb-run -a -s "-screen 0 1280x800x24" bash "$(pwd)/bench/startup.sh" --drive "$program" "$runs" \
    "$build/bin/label_window"
