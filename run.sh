#!/usr/bin/env bash
# Builds the game and plays it: in a window where there is a display; where there is none the
# game plays itself headless (--autoplay) and writes its screenshots into shots/. Options go on
# to the program:
#   ./run.sh --size 1080x1920 --zoom 0.5
#   ./run.sh --headless --seconds 5 --screenshot shot.png
#   ./run.sh --demo
#   ./run.sh --headless --autoplay --record play.txt && ./run.sh --replay play.txt --shots shots
#   ./run.sh --help
# DK_JOBS sets the build's parallel jobs (default: every core).
set -euo pipefail
root="$(cd "$(dirname "$0")" && pwd)"
"$root/tools/install-deps.sh"

build="$root/build"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "${DK_JOBS:-$(nproc)}" --target donut-kitchen asset_pack

program="$build/platform/desktop/donut-kitchen"
headless=no help=no replay=no
for arg in "$@"; do
    case "$arg" in
        --headless) headless=yes ;;
        --help) help=yes ;;
        --replay|--replay=*) replay=yes ;;
    esac
done

if [ "$help" = yes ] || [ "$headless" = yes ]; then
    exec "$program" "$@"
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ "$replay" = yes ]; then
    echo "No display here: the recording plays headless."
    exec "$program" --headless "$@"
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display here: the game plays itself headless; its screenshots go to shots/."
    status=0
    "$program" --headless --autoplay --shots shots "$@" || status=$?
    if [ "$status" -eq 0 ]; then
        echo "Wrote the screenshots of the play-through into shots/."
    fi
    exit "$status"
fi
echo "Opening the game's window: the mouse is a finger, Escape or Backspace is the back key."
exec "$program" "$@"
