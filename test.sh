#!/usr/bin/env bash
# Builds everything and runs every test through CTest.
#   ./test.sh             the normal build (build/)
#   ./test.sh --sanitize  the same under AddressSanitizer and UBSan (build-asan/)
#   ./test.sh --tsan      the threaded tests under ThreadSanitizer (build-tsan/)
set -euo pipefail
cd "$(dirname "$0")"
./tools/install-deps.sh

build=build
flags=()
only=()
case "${1:-}" in
--sanitize)
    build=build-asan
    flags+=(-DDK_SANITIZE=ON)
    export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    ;;
--tsan)
    build=build-tsan
    flags+=(-DDK_TSAN=ON -DDK_BENCH=OFF)
    # The build runs instrumented programs too (the asset generator draws with cairo's threads).
    export TSAN_OPTIONS="suppressions=$PWD/tests/tsan.supp halt_on_error=1 second_deadlock_stack=1"
    # The tests where threads meet: settings from the host's thread, the HTTP worker, the
    # main-thread queue, the connectivity check, the host bridge on the JVM, the promotion
    # pop-ups, the game played with network answers arriving, and the picture loader.
    only=(-R "Settings|Kill|Http|MainThread|Connectivity|Jni|Android|Promo|Poster|MoreGame|Feeds|Monkey|HostCalls|Picture|TextureCache")
    ;;
esac
jobs=${DK_JOBS:-$(nproc)}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${flags[@]}"
cmake --build "$build" -j "$jobs"
ctest --test-dir "$build" --output-on-failure -j "$jobs" "${only[@]}"
