#!/usr/bin/env bash
# Proves the Windows toolchain and the cross-built dependencies under Wine: builds this probe with
# cmake/mingw-w64-x86_64.cmake, runs its GoogleTest executable through CTest, fetches a page from
# the libmicrohttpd probe with curl over loopback, zips a Japanese-named folder with 7z.exe (names
# checked with unzip) and decodes qrencode.exe's PNG with zbarimg.
# usage: tests/windows/toolchain_probe/run.sh [BUILD_DIR]   (default: build-windows-probe/)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
build=${1:-$root/build-windows-probe}
# A prefix given in the environment is used as it is (no dependency build).
prefix=${QUILLBOX_WINDOWS_DEPS_PREFIX:-$("$root/scripts/windows-deps.sh")}
# shellcheck source=scripts/wine-env.sh
source "$root/scripts/wine-env.sh"
work=$(mktemp -d)
cleanup() {
  set +e
  rm -rf "$work"
  [ -n "${probe:-}" ] && kill "$probe" 2> /dev/null && wait "$probe" 2> /dev/null
  quillbox_wine_cleanup
}
trap cleanup EXIT
quillbox_wine_init

cmake -S "$here" -B "$build" --toolchain "$root/cmake/mingw-w64-x86_64.cmake" \
  -DQUILLBOX_WINDOWS_DEPS_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release > /dev/null
cmake --build "$build" -j2
for exe in toolchain_probe_test.exe mhd_probe.exe; do
  echo "$exe imports: $(x86_64-w64-mingw32-objdump -p "$build/$exe" | awk '/DLL Name:/ { printf "%s ", $3 }')"
done
(cd "$build" && ctest --output-on-failure --timeout 120)

port_file=$build/mhd_probe.port
rm -f "$port_file"
"$QUILLBOX_WINE" "$build/mhd_probe.exe" "$port_file" &
probe=$!
for _ in $(seq 300); do [ -s "$port_file" ] && break; sleep 0.1; done
port=$(tr -d '\r\n' < "$port_file")
body=$(curl -sS --max-time 20 "http://127.0.0.1:$port/")
wait "$probe"
probe=
[ "$body" = "served by libmicrohttpd under Windows" ] || { echo "unexpected reply: $body"; exit 1; }
echo "mhd_probe.exe under Wine answered on 127.0.0.1:$port: $body"

# 7z.exe as Quillbox runs it: 7z a -tzip ARCHIVE FOLDER/*
mkdir -p "$work/共有/写真/夏"
echo "minutes" > "$work/共有/写真/会議メモ.txt"
echo "jpeg" > "$work/共有/写真/夏/spring.jpg"
(cd "$work" && "$QUILLBOX_WINE" "$prefix/bin/7z.exe" a -tzip \
  "$(quillbox_windows_path "$work/写真.zip")" "$(quillbox_windows_path "$work/共有/写真")\*" > 7z.log) ||
  { cat "$work/7z.log"; exit 1; }
names=$(unzip -Z1 "$work/写真.zip" | sort | tr '\n' ' ')
expected="会議メモ.txt 夏/ 夏/spring.jpg "
[ "$names" = "$expected" ] || { echo "7z.exe zip entries: '$names', expected '$expected'"; exit 1; }
# (unzip warns about the local names of UTF-8 entries from any 7-Zip; the central names count)
[ "$(unzip -p "$work/写真.zip" 夏/spring.jpg 2> /dev/null)" = jpeg ] || { echo "7z.exe zip content wrong"; exit 1; }
echo "7z.exe under Wine zipped a Japanese-named folder: $names"

# qrencode.exe as Quillbox runs it: qrencode -o FILE TEXT
text="http://192.168.1.23:8080/"
(cd "$work" && "$QUILLBOX_WINE" "$prefix/bin/qrencode.exe" -o qrcode.png "$text")
decoded=$(zbarimg --quiet --raw "$work/qrcode.png" 2> /dev/null)
[ "$decoded" = "$text" ] || { echo "qrencode.exe PNG decodes to '$decoded'"; exit 1; }
echo "qrencode.exe under Wine wrote a PNG that zbarimg reads as $decoded"
