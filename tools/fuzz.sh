#!/usr/bin/env bash
# Runs one fuzz target under libFuzzer with AddressSanitizer and UBSan for a while.
#   tools/fuzz.sh NAME SECONDS [libFuzzer options]    NAME: Feeds, Picture, Particle, Skeleton,
#                                                     NewGame, InputScript, Recording, Options, Link,
#                                                     Utf16
# Builds with clang into build-fuzz/, starts from the target's seeds (and, for pictures, the
# asset pack), and keeps what it finds in build-fuzz/corpus/NAME. A crash is written to
# tests/fuzz/crashes/NAME/, where ./test.sh replays it from then on.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -lt 2 ]; then
    sed -n '2,8p' "$0" | sed 's/^# \{0,1\}//'
    exit 2
fi
name=$1 seconds=$2
shift 2
seeds=tests/fuzz/seeds/$name
[ -d "$seeds" ] || { echo "fuzz.sh: no target $name (tests/fuzz/seeds/$name is missing)" >&2; exit 2; }

./tools/install-deps.sh
command -v clang++ >/dev/null || { apt-get install -y -qq --no-install-recommends clang >/dev/null; }
build=build-fuzz
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDK_FUZZ=ON \
    -DDK_BENCH=OFF >/dev/null
cmake --build "$build" -j "${DK_JOBS:-$(nproc)}" --target "fuzz_$name" asset_pack

corpus=$build/corpus/$name
crashes=tests/fuzz/crashes/$name
mkdir -p "$corpus" "$crashes"
extra=()
[ "$name" = Picture ] && extra+=("$build/assets/pack")
# RapidJSON's own stack.h trips UBSan's pointer checks; nothing of ours is suppressed.
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:suppressions=$PWD/tests/fuzz/ubsan.supp
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
"$build/tests/fuzz/fuzz_$name" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
    -artifact_prefix="$crashes/" -print_final_stats=1 "$@" "$corpus" "$seeds" "${extra[@]}"
