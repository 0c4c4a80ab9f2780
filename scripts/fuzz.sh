#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, address + undefined sanitizers) in build/fuzz and runs
# each on a copy of its committed corpus, so that the committed corpus does not grow. Any
# crash, leak, broken promise or hang fails the run.
#   scripts/fuzz.sh [SECONDS] [TARGET...]   explores for SECONDS seconds a target (default 10)
#   scripts/fuzz.sh --runs N [TARGET...]    N inputs a target, mutated from a fixed seed, as
#                                           the check that gates a change
# The targets are fuzz/<target>_fuzz.cpp (all of them when none is named); a line
# "// Dictionary: fuzz/<file>.dict" in a target's source names its dictionary.
# Findings land in build/fuzz/findings/<target>/; keep each as fuzz/corpus/<target>/crash-<what>.
set -euo pipefail
cd "$(dirname "$0")/.."

if [[ ${1:-} == --runs ]]; then
    limit=(-runs="$2" -seed=1)
    shift 2
else
    limit=(-max_total_time="${1:-10}")
    shift || true
fi
targets=("$@")
if ((${#targets[@]} == 0)); then
    for source in fuzz/*_fuzz.cpp; do
        name=${source#fuzz/}
        targets+=("${name%_fuzz.cpp}")
    done
fi

build=build/fuzz
cmake -S . -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DPELNATRO_GUI=OFF -DPELNATRO_TESTS=OFF -DPELNATRO_BENCHMARKS=OFF -DPELNATRO_FUZZ=ON >/dev/null
cmake --build "$build" --parallel 2 --target "${targets[@]/%/_fuzz}"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:allocator_may_return_null=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

failed=()
for t in "${targets[@]}"; do
    corpus=$work/$t
    mkdir -p "$corpus" "$build/findings/$t"
    cp fuzz/corpus/"$t"/* "$corpus"/
    dict=()
    named=$(sed -n 's|^// Dictionary: \(fuzz/[a-z0-9_]*\.dict\)$|\1|p' "fuzz/${t}_fuzz.cpp")
    if [[ -n $named ]]; then
        [[ -f $named ]] || { echo "$t: no dictionary $named" >&2; exit 1; }
        dict=(-dict="$named")
    elif grep -q '^// Dictionary:' "fuzz/${t}_fuzz.cpp"; then
        echo "$t: its Dictionary line does not name a fuzz/<name>.dict file" >&2
        exit 1
    fi
    log=$build/findings/$t/last.log
    # Every committed input (regression seeds included) runs before the new ones.
    if "$build/bin/${t}_fuzz" "$corpus" "${dict[@]}" "${limit[@]}" -timeout=10 \
        -rss_limit_mb=2048 -max_len=16384 -print_final_stats=1 \
        -artifact_prefix="$build/findings/$t/" >"$log" 2>&1; then
        printf '%-16s ok  %9s runs %6s/s  %s\n' "$t" \
            "$(grep -oE 'number_of_executed_units: *[0-9]+' "$log" | grep -oE '[0-9]+$')" \
            "$(grep -oE 'average_exec_per_sec: *[0-9]+' "$log" | grep -oE '[0-9]+$')" \
            "$(grep -E '^#[0-9]+' "$log" | tail -n 1 | grep -oE 'cov: [0-9]+ ft: [0-9]+')"
    else
        printf '%-16s FAILED, see %s\n' "$t" "$log"
        grep -E 'ERROR|SUMMARY|broken promise|Test unit written' "$log" | head -n 8 || true
        failed+=("$t")
    fi
done

if ((${#failed[@]} > 0)); then
    echo "fuzz targets failed: ${failed[*]}" >&2
    exit 1
fi
