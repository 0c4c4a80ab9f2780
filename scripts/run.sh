#!/usr/bin/env bash
# Builds the program and runs it against the bundled demo catalogue service.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

build=build/release
# The packages are checked again only when their list changed since they were last installed
# (its stamp in the build folder), and the build is configured once: building re-runs the
# configuration by itself when a CMakeLists.txt changes. A built tree is then a few seconds
# from the window.
mkdir -p "$build"
if [ ! "$build/.deps-installed" -nt scripts/install-deps.sh ]; then
    bash scripts/install-deps.sh
    touch "$build/.deps-installed"
fi
if [ ! -f "$build/build.ninja" ]; then
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPELNATRO_TESTS=OFF \
        -DPELNATRO_BENCHMARKS=OFF
fi
cmake --build "$build" --parallel 2
bin="$root/$build/bin"

# The demo service serves the demo store (two catalogue versions) and the demo media.
store="$root/$build/demo-store"
rm -rf "$store"
cp -r demo/store "$store"
# The demo media are made once (ffmpeg) and served live under /media/.
media="$root/$build/demo-media"
bash scripts/make-demo-media.sh "$media"
# The demo programme guide for the channels of the store's newest version (yesterday to four
# days on, made afresh at every run in a fraction of a second) is published beside the
# catalogue: the program fetches it after its window is shown.
bash scripts/make-demo-guide.sh "$bin/pelnatro-cli" "$store/versions/$(cat "$store/current").xml" \
    "$root/$build/demo-guide.xml"
"$bin/pelnatro-catalogue-service" guide publish --store "$store" "$root/$build/demo-guide.xml"
"$bin/pelnatro-catalogue-service" serve --store "$store" --media "$media" --port 8080 &
service=$!
trap 'kill $service 2>/dev/null || true' EXIT
for _ in $(seq 1 50); do
    (exec 3<>/dev/tcp/127.0.0.1/8080) 2>/dev/null && break
    sleep 0.2
done

# The recorder's marker (its presence enables recording), and the web-page item as a first
# favourite: no list shows web pages, a favourite opens one.
touch "$bin/PelnatroActiveX.dll"
if [ ! -e "$bin/favourites.xml" ]; then
    grep '^<Record><ID>34</ID><name>' demo/DataTV.xml | sed 's/$/\r/' > "$bin/favourites.xml"
fi

# The program asks the demo service for catalogue updates at every start.
echo "http://127.0.0.1:8080/tv/service.asmx" > "$bin/mod64.dll"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display: updating the catalogue and guide and showing the TV list instead of the window."
    "$bin/pelnatro-cli" --folder "$bin" update
    "$bin/pelnatro-cli" --folder "$bin" channels --now
    exit 0
fi
# Started in its own folder, where the recorder's marker is looked for; closing the program
# stops the service.
cd "$bin"
./pelnatro
