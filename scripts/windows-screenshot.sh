#!/usr/bin/env bash
# Takes docs/window-windows.png: quillbox.exe from the Windows zip, unzipped into a fresh Wine
# prefix's C:\Quillbox, on an Xvfb display with openbox (so the title bar is drawn) and the
# Japanese fonts mapped (scripts/wine-env.sh), after the splash, with a few log lines. The grab
# is the repo's own quillbox-grab-screen (a Linux build), cropped to the window and its frame.
# Needs a free port 8080.
# usage: scripts/windows-screenshot.sh [LINUX_BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
linux_build=${1:-$root/build}
out=$root/docs/window-windows.png
zip=$root/dist/quillbox-windows-x64.zip

scripts/install-deps.sh scripts/debian-packages.txt scripts/debian-windows-packages.txt
scripts/build-windows.sh > /dev/null
[ -f "$linux_build/CMakeCache.txt" ] || cmake -S . -B "$linux_build" > /dev/null
cmake --build "$linux_build" -j2 --target quillbox-grab-screen > /dev/null
if curl -s -o /dev/null --max-time 5 http://127.0.0.1:8080/; then
  echo "windows-screenshot: port 8080 is in use; the window would show 停止中" >&2
  exit 1
fi

# shellcheck source=scripts/wine-env.sh
source scripts/wine-env.sh
quillbox_wine_gui_session

# The folder as a user would have it, at C:\Quillbox.
unzip -q "$zip" -d "$WINEPREFIX/drive_c"
folder=$WINEPREFIX/drive_c/Quillbox
mkdir -p "$folder/Send/写真" "$folder/Receive"
echo "Hello from Quillbox" > "$folder/Send/welcome.txt"
echo "minutes" > "$folder/Send/会議メモ.txt"
echo "jpeg" > "$folder/Send/写真/spring.jpg"
printf '[FOLDER]\r\nSEND=C:\\Quillbox\\Send\r\nREC=C:\\Quillbox\\Receive\r\n' > "$folder/config.ini"

"$QUILLBOX_WINE" 'C:\Quillbox\quillbox.exe' < /dev/null > /dev/null 2>&1 &
for _ in $(seq 600); do
  curl -s -o /dev/null --max-time 2 http://127.0.0.1:8080/ && break
  sleep 0.1
done
for file in welcome.txt %E4%BC%9A%E8%AD%B0%E3%83%A1%E3%83%A2.txt %E5%86%99%E7%9C%9F/spring.jpg; do
  curl -s -o /dev/null --max-time 30 "http://127.0.0.1:8080/download/$file"
done
curl -s -o /dev/null --max-time 60 "http://127.0.0.1:8080/downloadzipfolder/%E5%86%99%E7%9C%9F.zip"
curl -s -o /dev/null --max-time 30 -F "file=@$folder/Send/welcome.txt;filename=from-phone.txt" \
  http://127.0.0.1:8080/upload

# The main window: Wine's X window titled Quillbox with the client size of 96 dpi, once the
# splash (2 s) is over; openbox reports its frame around it.
window=
for _ in $(seq 300); do
  # (awk and grep read to the end: an early exit would end xwininfo with SIGPIPE)
  window=$(xwininfo -root -tree | awk '/"Quillbox": \(/ && / 710x243\+/ && !found { found = $1 }
    END { print found }')
  [ -n "$window" ] && [ "$(xwininfo -id "$window" | grep -c 'Map State: IsViewable')" = 1 ] && break
  window=
  sleep 0.1
done
if [ -z "$window" ]; then
  echo "windows-screenshot: the main window did not show" >&2
  xwininfo -root -tree | grep -i quillbox >&2 || true
  exit 1
fi
sleep 1 # the log lines drawn
geometry() { xwininfo -id "$window" | awk -v key="$1" -F: '$1 ~ key { gsub(/ /, "", $2); print $2 }'; }
x=$(geometry 'Absolute upper-left X')
y=$(geometry 'Absolute upper-left Y')
width=$(geometry '^ *Width')
height=$(geometry '^ *Height')
# left, right, top, bottom
read -r left right top bottom < <(xprop -id "$window" _NET_FRAME_EXTENTS |
  sed -n 's/.*= *//p' | tr -d ',' || true)
: "${left:=0}" "${right:=0}" "${top:=0}" "${bottom:=0}"
QT_QPA_PLATFORM=xcb "$linux_build/bin/quillbox-grab-screen" "$out" $((x - left)) $((y - top)) \
  $((width + left + right)) $((height + top + bottom))
echo "wrote $out ($((width + left + right)) x $((height + top + bottom)))"
