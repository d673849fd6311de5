#!/usr/bin/env bash
# Shared by ./run and ./test: installs what is missing, then configures and builds.
# Usage: setup.sh BUILD_DIR [extra cmake arguments]
set -euo pipefail
cd "$(dirname "$0")"

packages=(cmake g++ ninja-build pkg-config qt6-base-dev qt6-qpa-plugins libgl-dev fonts-liberation
          libgtest-dev libgmock-dev libbenchmark-dev nlohmann-json3-dev libcli11-dev
          poppler-utils python3-sympy chromium clang-format libsqlite3-dev sqlite3
          libqrencode-dev libzxing-dev libopencv-dev libpoppler-cpp-dev qt6-image-formats-plugins
          libdeflate-dev zlib1g-dev libssl-dev libjpeg62-turbo-dev libtiff-dev locales
          libpoppler-private-dev)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    sudo_cmd=""
    [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
    $sudo_cmd apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq "${missing[@]}"
fi

# The browser check of written variants drives chromium through playwright-core (npm).
if ! command -v npm >/dev/null; then
    sudo_cmd=""
    [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
    DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq npm
fi
if [ ! -d tests/browser/node_modules/playwright-core ]; then
    (cd tests/browser && npm ci --no-audit --no-fund --loglevel=error) ||
        echo "playwright-core could not be installed: the browser check will be skipped"
fi

build_dir="$1"
shift
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build "$build_dir" -j "${VARITASK_JOBS:-$(nproc)}"
