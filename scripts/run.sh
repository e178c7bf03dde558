#!/usr/bin/env bash
# Installs what Quillbox needs, builds it and starts it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
scripts/install-deps.sh scripts/debian-packages.txt
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DQUILLBOX_BUILD_TESTS=OFF > /dev/null
cmake --build build -j "$(nproc)"
# Until the desktop window lands, serve a demo folder headless.
demo="${QUILLBOX_DEMO:-$HOME/Quillbox}"
mkdir -p "$demo/Send" "$demo/Receive"
[ -e "$demo/Send/welcome.txt" ] || echo "Hello from Quillbox" > "$demo/Send/welcome.txt"
exec build/bin/quillbox-serve "$demo/Send" "$demo/Receive"
