#!/usr/bin/env bash
# Sprites against SDL's own renderer, like for like: bench/sprites and SDL's testsprite2 draw the
# same picture (testsprite2's icon.bmp, its top-left colour keyed out) at the same size offscreen
# (our surfaceless EGL screen, SDL's offscreen EGL pbuffer), both batching, both filtering
# linearly, both blending, and both ending each frame by waiting for the GL (glFinish: ours in
# bench/sprites, the peer's after each present through bench/PresentWait.c, preloaded). They run
# back to back, alternating which goes first, each for the same time; the figures are medians.
#
#   bench/peer.sh [--build DIR] [--runs N] [--size WxH] [--seconds S] [--counts "1000 10000"]
#
# Prints every run, then the table for the README in markdown, with the load average.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build"
runs=3
size=1080x1920
seconds=10
counts="1000 10000"
peer_dir=/usr/libexec/installed-tests/SDL2
# testsprite2 prints its rate every 5 s; the first interval holds its start-up, so it is left out.
peer_interval=5

usage() {
    echo "usage: $0 [--build DIR] [--runs N] [--size WxH] [--seconds S] [--counts \"1000 10000\"]" >&2
    exit 2
}
while [ $# -gt 0 ]; do
    case "$1" in
    --build) build="$(cd "${2:?}" && pwd)"; shift 2 ;;
    --runs) runs="${2:?}"; shift 2 ;;
    --size) size="${2:?}"; shift 2 ;;
    --seconds) seconds="${2:?}"; shift 2 ;;
    --counts) counts="${2:?}"; shift 2 ;;
    *) usage ;;
    esac
done
[[ "$runs" =~ ^[1-9][0-9]*$ && "$seconds" =~ ^[1-9][0-9]*$ && "$size" =~ ^[1-9][0-9]*x[1-9][0-9]*$ ]] || usage
for n in $counts; do [[ "$n" =~ ^[1-9][0-9]*$ ]] || usage; done
# Whole intervals of the peer's prints, at least one after the first.
intervals=$(((seconds + peer_interval - 1) / peer_interval))

peer="$peer_dir/testsprite2"
if [ ! -x "$peer" ] || [ ! -f "$peer_dir/icon.bmp" ]; then
    echo "peer.sh: SDL's testsprite2 is not installed ($peer)." >&2
    echo "Install it with: sudo $root/tools/install-deps.sh --with-peer   (Debian's libsdl2-tests)" >&2
    exit 1
fi
if [ ! -d "$build" ]; then
    echo "peer.sh: no build folder $build; configure it first (see README)" >&2
    exit 1
fi
cmake --build "$build" -j 4 --target sprites present_wait >/dev/null
sprites="$build/bench/sprites"
shim="$build/bench/libpresent_wait.so"

export SDL_RENDER_BATCHING=1 SDL_RENDER_SCALE_QUALITY=linear

# Frames per second of one run of ours.
ours() {
    local out
    out="$("$sprites" --sprites "$1" --size "$size" --seconds "$seconds" --picture "$peer_dir/icon.bmp")"
    echo "  ours: $out" >&2
    grep -o '[0-9.]* frames per second' <<<"$out" | cut -d' ' -f1
}

# Frames per second of one run of the peer: the mean of its 5 s rates after the first.
theirs() {
    local out waited
    out="$(cd "$peer_dir" && SDL_VIDEODRIVER=offscreen LD_PRELOAD="$shim" \
        timeout -s INT $((peer_interval * (intervals + 1) + 2)) ./testsprite2 --renderer opengles2 \
        --geometry "$size" --blend blend "$1" icon.bmp 2>&1 || true)"
    waited="$(grep -o 'present-wait: [0-9]* frames' <<<"$out" | cut -d' ' -f2 || true)"
    if [ -z "$waited" ] || [ "$waited" -eq 0 ]; then
        echo "peer.sh: testsprite2 ran without waiting for its frames:" >&2
        echo "$out" >&2
        exit 1
    fi
    local rates
    rates="$(grep -o '[0-9.]* frames per second' <<<"$out" | cut -d' ' -f1 | sed '1d' | head -n "$intervals")"
    echo "  peer: $(tr '\n' ' ' <<<"$rates")frames per second in ${peer_interval} s intervals, $waited frames waited for" >&2
    if [ "$(wc -l <<<"$rates")" -lt "$intervals" ] || [ -z "$rates" ]; then
        echo "peer.sh: testsprite2 printed too few rates:" >&2
        echo "$out" >&2
        exit 1
    fi
    awk '{ s += $1 } END { printf "%.2f\n", s / NR }' <<<"$rates"
}

median() { tr ' ' '\n' <<<"$1" | grep . | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
thousands() { sed ':a;s/\B[0-9]\{3\}\>/,&/;ta' <<<"$1"; }
load() { cut -d' ' -f1-3 /proc/loadavg | sed 's/ /, /g'; }

load_before="$(load)"
declare -A our_fps peer_fps pair_ratios
for n in $counts; do
    echo "$n sprites at $size:" >&2
    a="" b="" pairs=""
    for ((r = 1; r <= runs; ++r)); do
        if ((r % 2)); then
            x="$(ours "$n")"
            y="$(theirs "$n")"
        else
            y="$(theirs "$n")"
            x="$(ours "$n")"
        fi
        a+=" $x" b+=" $y"
        pairs+=" $(awk -v a="$x" -v b="$y" 'BEGIN { printf "%.2f", a / b }')"
    done
    our_fps[$n]="$(median "$a")"
    peer_fps[$n]="$(median "$b")"
    pair_ratios[$n]="$(sed 's/^ //; s/ /, /g' <<<"$pairs")"
done
load_after="$(load)"

cpu="$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//')"
echo
echo "$(nproc) cores ($cpu), Mesa's llvmpipe; load average $load_before before the runs, $load_after after."
echo "Medians of $runs runs each, ${seconds} s measured per run, at $size:"
echo
echo "| Sprites | bench/sprites (fps) | testsprite2 (fps) | Ratio |"
echo "|---:|---:|---:|---:|"
for n in $counts; do
    printf '| %s | %.1f | %.1f | %.2f |\n' "$(thousands "$n")" "${our_fps[$n]}" "${peer_fps[$n]}" \
        "$(awk -v a="${our_fps[$n]}" -v b="${peer_fps[$n]}" 'BEGIN { print a / b }')"
done
echo
# Each pair ran back to back, so its ratio moves less with the load than the medians do.
for n in $counts; do
    echo "Ratio of each pair at $(thousands "$n") sprites: ${pair_ratios[$n]}"
done
