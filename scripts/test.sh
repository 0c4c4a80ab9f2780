#!/usr/bin/env bash
# Runs every test: style check; a sanitizer build (address + undefined) and CTest; then a
# Release build without sanitizers of what the sanitizers replace (the huge-page allocator
# of the GUI programs) and of the Debian package, with their tests. A skipped
# test fails the run, as does a build that registers no test. Last, each fuzz target runs
# briefly (scripts/fuzz.sh). Each stage's time is shown.
set -euo pipefail
cd "$(dirname "$0")/.."

stage_times=()
started=$SECONDS

# Runs one stage: its name, then the command; notes how long it took.
stage() {
    local name=$1 start=$SECONDS
    shift
    echo "== $name"
    "$@"
    stage_times+=("$(printf '%5d s  %s' $((SECONDS - start)) "$name")")
    echo "== $name: $((SECONDS - start)) s"
}

# CTest in build folder $1 (further arguments go to ctest). CTest counts a skipped test as
# passed, so its summary is checked for tests that did not run.
run_tests() {
    local build=$1 log
    shift
    log=$(mktemp)
    (cd "$build" && ctest --output-on-failure --parallel 2 --no-tests=error "$@") 2>&1 |
        tee "$log"
    if grep -q "The following tests did not run" "$log"; then
        rm -f "$log"
        echo "skipped tests count as failures: each must run" >&2
        return 1
    fi
    rm -f "$log"
}

stage "dependencies" bash scripts/install-deps.sh

check_format() {
    git ls-files -z -- '*.h' '*.cpp' | xargs -0 -r clang-format --dry-run --Werror
}
stage "clang-format" check_format

stage "configure (address + undefined sanitizers)" \
    cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPELNATRO_SANITIZE=ON \
    -DPELNATRO_BENCHMARKS=ON
stage "build (address + undefined sanitizers)" cmake --build build/asan --parallel 2

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
stage "tests (address + undefined sanitizers)" run_tests build/asan

# The optimised build only for what the sanitizer build cannot stand in for: the huge-page
# allocator that the sanitizers replace, and the Debian package as users get it (its test
# builds the programs it packs). Every other test ran above, on the same code.
release_only='^(app/huge_pages_guitest|app/package)$'
stage "configure (Release)" \
    cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DPELNATRO_TESTS=ON \
    -DPELNATRO_BENCHMARKS=OFF
stage "build (Release)" cmake --build build/release --parallel 2 --target huge_pages_guitest
stage "tests (Release)" run_tests build/release -R "$release_only"

# Every parser under libFuzzer, on its corpus and regression inputs, then on a fixed number of
# inputs mutated from a fixed seed: a gate, not a search. Exploring (scripts/fuzz.sh SECONDS)
# finds new faults, which join the corpus once mended.
stage "fuzz (libFuzzer, 100,000 inputs per target)" bash scripts/fuzz.sh --runs 100000

echo "== times"
printf '%s\n' "${stage_times[@]}"
printf '%5d s  all\n' $((SECONDS - started))
