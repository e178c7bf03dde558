#!/usr/bin/env bash
# Takes docs/window.png: the real window under Xvfb, after the splash, with a few log lines.
# Needs a free port 8080. usage: scripts/screenshot.sh [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
cmake --build "$build" -j2 --target quillbox quillbox-grab-screen
work=$(mktemp -d)
cleanup() {
  set +e
  [ -n "${program:-}" ] && kill "$program" 2>/dev/null && wait "$program" 2>/dev/null
  [ -n "${xserver:-}" ] && kill "$xserver" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
cmake --install "$build" --prefix "$work/Quillbox" > /dev/null
mkdir -p "$work/Quillbox/Send/写真" "$work/Quillbox/Receive"
echo "Hello from Quillbox" > "$work/Quillbox/Send/welcome.txt"
echo "minutes" > "$work/Quillbox/Send/会議メモ.txt"
echo "jpeg" > "$work/Quillbox/Send/写真/spring.jpg"
printf '[FOLDER]\r\nSEND=%s\r\nREC=%s\r\n' "$work/Quillbox/Send" "$work/Quillbox/Receive" \
  > "$work/Quillbox/config.ini"

display=:97
Xvfb "$display" -screen 0 1024x480x24 -nolisten tcp &
xserver=$!
for _ in $(seq 50); do [ -e /tmp/.X11-unix/X${display#:} ] && break; sleep 0.1; done
DISPLAY=$display "$work/Quillbox/quillbox" &
program=$!
for _ in $(seq 100); do curl -s -o /dev/null http://127.0.0.1:8080/ && break; sleep 0.1; done
# A route that is not there yet only costs its log line.
for file in welcome.txt %E4%BC%9A%E8%AD%B0%E3%83%A1%E3%83%A2.txt %E5%86%99%E7%9C%9F/spring.jpg; do
  curl -s -o /dev/null "http://127.0.0.1:8080/download/$file" || true
done
curl -s -o /dev/null "http://127.0.0.1:8080/downloadzipfolder/%E5%86%99%E7%9C%9F.zip" || true
curl -s -o /dev/null -F "file=@$work/Quillbox/Send/welcome.txt;filename=from-phone.txt" \
  http://127.0.0.1:8080/upload || true
sleep 3  # past the 2-second splash
# The window is centred on the 1024 x 480 screen and has no frame without a window manager.
DISPLAY=$display "$build/bin/quillbox-grab-screen" "$root/docs/window.png" 157 118 710 243
echo "wrote docs/window.png"
