# Shared by the end-to-end scripts (sourced, run from the repository root): a build, an
# output folder, the demo store and media, the demo catalogue service on 127.0.0.1:8080
# (the demo catalogue's links name that port) and a program folder pointing at it.

# Sets out (from $1, else the default $3) and build (from $2, else build/release), builds
# the programs when the build has none, empties out, and makes work (removed on exit),
# media and a copy of the demo store in $work/store.
e2e_prepare() {
    out=$(realpath -m "${1:-$3}")
    build=$(realpath -m "${2:-build/release}")
    if [ ! -x "$build/bin/pelnatro" ]; then
        cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPELNATRO_TESTS=OFF \
            -DPELNATRO_BENCHMARKS=OFF
        cmake --build "$build" --parallel 2
    fi
    rm -rf "$out"
    mkdir -p "$out"
    work=$(mktemp -d)
    media="$build/demo-media"
    bash scripts/make-demo-media.sh "$media" > /dev/null
    cp -r demo/store "$work/store"
    trap 'rm -rf "$work"' EXIT
}

# Serves $work/store and the media until the script ends; sets address. Its log goes to
# $out/service.log.
e2e_serve() {
    "$build/bin/pelnatro-catalogue-service" serve --store "$work/store" --media "$media" \
        --port 8080 > "$work/service.out" 2> "$out/service.log" &
    service=$!
    trap 'kill $service 2>/dev/null || true; rm -rf "$work"' EXIT
    for _ in $(seq 1 50); do
        grep -q "listening on" "$work/service.out" 2>/dev/null && break
        sleep 0.1
    done
    address=$(sed -n 's/^listening on //p' "$work/service.out")
}

# A program folder of its own in $work/program: the program, its modules and texts, the
# service's address and the recorder's marker; HOME is a fresh folder under $work.
e2e_program() {
    program="$work/program"
    mkdir -p "$program"
    cp "$build/bin/pelnatro" "$build"/bin/*.so "$build"/bin/Localizer_*.xml "$program/"
    cp "$build"/bin/Vista.ico "$program/" 2>/dev/null || true
    echo "http://$address/tv/service.asmx" > "$program/mod64.dll"
    touch "$program/PelnatroActiveX.dll"
    export HOME="$work/home"
    mkdir -p "$HOME"
}
