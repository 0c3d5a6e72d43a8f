#!/usr/bin/env bash
# Installs the Debian packages the build needs; only what is missing, apt-get update at most once.
set -euo pipefail

packages=(
    cmake ninja-build g++ pkg-config
    rapidjson-dev libsdl2-dev libsdl2-mixer-dev
    libgles-dev libegl-dev libegl-mesa0 libgl1-mesa-dri
    libpng-dev libjpeg62-turbo-dev libcurl4-openssl-dev libssl-dev libsqlite3-dev
    libfreetype-dev fonts-dejavu-core libpugixml-dev libcairo2-dev
    libmp3lame-dev libespeak-ng-dev espeak-ng-data
    default-jdk-headless libgtest-dev libgmock-dev libbenchmark-dev
    xvfb xauth
)
if [ "${1:-}" = "--with-peer" ]; then
    packages+=(libsdl2-tests)
fi

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
