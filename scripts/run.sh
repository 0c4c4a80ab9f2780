#!/usr/bin/env bash
# Builds the program and runs it against the bundled demo catalogue service.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

bash scripts/install-deps.sh

build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPELNATRO_TESTS=OFF -DPELNATRO_BENCHMARKS=OFF
cmake --build "$build" --parallel 2
bin="$root/$build/bin"

# The demo service serves the demo store (two catalogue versions) and the demo media.
store="$root/$build/demo-store"
rm -rf "$store"
cp -r demo/store "$store"
media=()
if [ -d demo/media ]; then media=(--media "$root/demo/media"); fi
"$bin/pelnatro-catalogue-service" serve --store "$store" "${media[@]}" --port 8080 &
service=$!
trap 'kill $service 2>/dev/null || true' EXIT
for _ in $(seq 1 50); do
    (exec 3<>/dev/tcp/127.0.0.1/8080) 2>/dev/null && break
    sleep 0.2
done

# Bring the program's catalogue up to date, then open the window.
"$bin/pelnatro-cli" --folder "$bin" update || echo "update failed; the window shows the stored catalogue"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display: showing the TV list instead of the window."
    "$bin/pelnatro-cli" --folder "$bin" channels
    exit 0
fi
"$bin/pelnatro"
