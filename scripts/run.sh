#!/usr/bin/env bash
# Installs what Quillbox needs, builds it, installs it into ~/Quillbox and starts it.
# On the first run it also creates ~/Quillbox/Send and ~/Quillbox/Receive and a config.ini that
# points at them, so the window serves at once; later runs keep the user's config.ini.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
scripts/install-deps.sh scripts/debian-packages.txt
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DQUILLBOX_BUILD_TESTS=OFF > /dev/null
cmake --build build -j "$(nproc)"
home="$HOME/Quillbox"
cmake --install build --prefix "$home" > /dev/null
if [ ! -e "$home/config.ini" ]; then
  mkdir -p "$home/Send" "$home/Receive"
  [ -e "$home/Send/welcome.txt" ] || echo "Hello from Quillbox" > "$home/Send/welcome.txt"
  printf '[FOLDER]\r\nSEND=%s\r\nREC=%s\r\n' "$home/Send" "$home/Receive" > "$home/config.ini"
fi
exec "$home/quillbox"
