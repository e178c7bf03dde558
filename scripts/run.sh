#!/usr/bin/env bash
# Installs what Quillbox needs, builds it, installs it into ~/Quillbox with a menu entry
# (scripts/install.sh) and starts it. The first run also creates ~/Quillbox/Send and
# ~/Quillbox/Receive and a config.ini that points at them, so the window serves at once; later
# runs keep the user's config.ini.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
scripts/install-deps.sh scripts/debian-packages.txt
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DQUILLBOX_BUILD_TESTS=OFF > /dev/null
cmake --build build -j "$(nproc)"
scripts/install.sh build "$HOME/Quillbox"
exec "$HOME/Quillbox/quillbox"
