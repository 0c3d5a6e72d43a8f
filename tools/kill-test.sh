#!/usr/bin/env bash
# The settings and files durability test with N kills of the writer (./test.sh runs a few dozen).
#   tools/kill-test.sh N
set -euo pipefail
cd "$(dirname "$0")/.."
kills=${1:?usage: tools/kill-test.sh N}
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "${DK_JOBS:-$(nproc)}" --target engine_storage_tests
DK_KILLS=$kills build/tests/engine/storage/engine_storage_tests --gtest_filter='StorageKillTest.*'
