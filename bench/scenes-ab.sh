#!/usr/bin/env bash
# Two builds of bench/scenes on one scene, back to back, alternating which goes first, so that a
# change is measured against what it changed while the machine's load moves. Prints every run
# (CPU ms mean, frame ms, floor ms, frame / floor, load), then the medians of each side.
#
#   bench/scenes-ab.sh BEFORE AFTER SCENE [RUNS]
#
# BEFORE and AFTER are paths of bench/scenes binaries (copy one aside before rebuilding).
set -euo pipefail

[ $# -ge 3 ] || { echo "usage: $0 BEFORE AFTER SCENE [RUNS]" >&2; exit 2; }
before="$1" after="$2" scene="$3" runs="${4:-5}"
[[ "$runs" =~ ^[1-9][0-9]*$ && -x "$before" && -x "$after" ]] || { echo "$0: bad arguments" >&2; exit 2; }

declare -a cpu_b frame_b ratio_b cpu_a frame_a ratio_a
# One run: the scene's row of the table as "cpu frame floor ratio load", its columns found by
# their headings.
run() {
    "$1" --scene "$scene" | awk -F'|' -v s="$scene" '
        function trim(v) { gsub(/^ +| +$/, "", v); return v }
        trim($2) == "Scene" { for (i = 2; i < NF; ++i) col[trim($i)] = i; next }
        trim($2) == s && ("Frame / floor" in col) {
            n = split($col["Floor: clear ms, blended and opaque Mpx/s, load"], f, ",")
            print trim($col["CPU ms mean"]), trim($col["Frame ms (GL done)"]), trim($col["Floor ms"]),
                trim($col["Frame / floor"]), trim(f[n])
            exit
        }'
}
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

printf '%-6s %4s %8s %8s %8s %7s %6s\n' side run cpu_ms frame_ms floor_ms ratio load
for ((i = 1; i <= runs; i++)); do
    order="before after"
    (( i % 2 == 0 )) && order="after before"
    for side in $order; do
        bin="$before"; [ "$side" = after ] && bin="$after"
        read -r cpu frame floor ratio load < <(run "$bin")
        printf '%-6s %4d %8s %8s %8s %7s %6s\n' "$side" "$i" "$cpu" "$frame" "$floor" "$ratio" "$load"
        if [ "$side" = before ]; then cpu_b+=("$cpu"); frame_b+=("$frame"); ratio_b+=("$ratio")
        else cpu_a+=("$cpu"); frame_a+=("$frame"); ratio_a+=("$ratio"); fi
    done
done
echo
echo "medians over $runs runs each, load now $(cut -d' ' -f1-3 /proc/loadavg):"
printf 'before: cpu %s ms, frame %s ms, frame / floor %s\n' "$(median "${cpu_b[@]}")" "$(median "${frame_b[@]}")" "$(median "${ratio_b[@]}")"
printf 'after:  cpu %s ms, frame %s ms, frame / floor %s\n' "$(median "${cpu_a[@]}")" "$(median "${frame_a[@]}")" "$(median "${ratio_a[@]}")"
