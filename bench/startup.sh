#!/usr/bin/env bash
# Start-up of the real program on a generated catalogue, on a virtual X display: the time
# from starting the program to its window on screen, and its resident memory once the
# list is shown (with the peak). Each run starts the program afresh in a program folder
# holding the program, its modules and texts, and the catalogue; the program brings the
# catalogue up to date at start from a local catalogue service that holds the same version,
# so its reply is an up-to-date one.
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

if [ "${1:-}" = "--drive" ]; then
    # Runs inside the virtual display: $2 program folder, $3 runs.
    program=$2
    runs=$3
    app=""
    watcher=""
    trap '[ -z "$app" ] || kill "$app" 2>/dev/null || true; [ -z "$watcher" ] || kill "$(cat "$program/xev.pid")" 2>/dev/null || true' EXIT
    for run in $(seq 1 "$runs"); do
        # The X server reports each window mapped on the screen; each report is timed as it
        # is read, so that finding the window costs the program no processor time.
        maps=$program/maps.txt
        : >"$maps"
        {
            xev -root -event substructure 2>/dev/null &
            echo $! >"$program/xev.pid"
            wait
        } | while IFS= read -r line; do
            case $line in
                MapNotify*) mapped=$(microseconds) ;;
                *override*)
                    id=${line#*window }
                    [ -z "${mapped:-}" ] || echo "$mapped ${id%%,*}"
                    mapped=""
                    ;;
            esac
        done >"$maps" &
        watcher=$!
        sleep 0.3
        start=$(microseconds)
        (cd "$program" && exec ./pelnatro) 2>"$program/stderr.txt" &
        app=$!
        shown=""
        checked=0
        while [ -z "$shown" ]; do
            # A second instance shows a message instead (titled like the window).
            if ! kill -0 "$app" 2>/dev/null || grep -q "already running" "$program/stderr.txt"; then
                echo "run $run: the program did not open its window:" >&2
                cat "$program/stderr.txt" >&2
                exit 1
            fi
            if (($(microseconds) - start > 60000000)); then
                echo "run $run: no window after 60 s" >&2
                exit 1
            fi
            mapfile -t events <"$maps"
            while ((checked < ${#events[@]})); do
                read -r when id <<<"${events[checked]}"
                checked=$((checked + 1))
                if xprop -id "$id" WM_NAME 2>/dev/null | grep -q '"  Pelnatro v\.'; then
                    shown=$when
                    break
                fi
            done
            [ -n "$shown" ] || sleep 0.01
        done
        kill "$(cat "$program/xev.pid")" 2>/dev/null || true
        wait "$watcher" 2>/dev/null || true
        watcher=""
        # Processor time of the program up to about then (user and system, in clock ticks).
        ticks=$(sed 's/.*) //' "/proc/$app/stat" | awk '{ print $12 + $13 }')
        sleep 2  # the list drawn and the program idle
        rss=$(awk '/^VmRSS:/ { print $2 }' "/proc/$app/status")
        peak=$(awk '/^VmHWM:/ { print $2 }' "/proc/$app/status")
        kill "$app"
        wait "$app" 2>/dev/null || true
        app=""
        printf 'run %d: window on screen after %d ms (%d ms of processor time);' \
            "$run" $(((shown - start) / 1000)) $((ticks * 1000 / $(getconf CLK_TCK)))
        printf ' resident memory %d MB (peak %d MB)\n' $((rss / 1024)) $((peak / 1024))
        grep '^startup:' "$program/stderr.txt" | sed 's/^/    /' || true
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
    --parallel 2 >/dev/null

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

xvfb-run -a -s "-screen 0 1280x800x24" bash "$(pwd)/bench/startup.sh" --drive "$program" "$runs"
