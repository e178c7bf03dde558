#!/usr/bin/env bash
# Builds the Windows folder and zips it: dist/quillbox-windows-x64.zip holding one folder
# Quillbox/ with quillbox.exe (the window), quillbox-serve.exe (the server without a window),
# 7z.exe, qrencode.exe and LICENSES/. config.ini and qrcode.png appear beside quillbox.exe when
# it runs.
# The dependencies are cross-built (once, cached) by scripts/windows-deps.sh.
# usage: scripts/build-windows.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
scripts/install-deps.sh scripts/debian-windows-packages.txt
# A prefix given in the environment is used as it is (no dependency build).
prefix=${QUILLBOX_WINDOWS_DEPS_PREFIX:-$(scripts/windows-deps.sh)}
build=$root/build-windows
zip=$root/dist/quillbox-windows-x64.zip

# The Windows programs of this CMake project, built into build-windows/ with the MinGW-w64
# toolchain: the window (Win32, built whenever the target is Windows) and the headless server.
windows_programs=(quillbox quillbox-serve)

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
folder=$stage/Quillbox
mkdir -p "$folder/LICENSES"

build_windows_programs() {
  cmake -S "$root" -B "$build" --toolchain "$root/cmake/mingw-w64-x86_64.cmake" \
    -DQUILLBOX_WINDOWS_DEPS_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release \
    -DQUILLBOX_BUILD_TESTS=OFF > /dev/null
  cmake --build "$build" -j2 --target "${windows_programs[@]}"
  local program
  for program in "${windows_programs[@]}"; do
    cp "$build/bin/$program.exe" "$folder/"
  done
}

build_windows_programs
cp "$prefix/bin/7z.exe" "$prefix/bin/qrencode.exe" "$folder/"
# The licences of everything inside the shipped executables (GoogleTest is for the tests only).
for component in 7-Zip qrencode libpng zlib libmicrohttpd mingw-w64 gcc-runtime; do
  cp -r "$prefix/LICENSES/$component" "$folder/LICENSES/"
done

mkdir -p "$(dirname "$zip")"
(cd "$stage" && cmake -E tar cf "$zip.tmp" --format=zip Quillbox)
mv "$zip.tmp" "$zip"
echo "wrote $zip:"
(cd "$stage" && find Quillbox -type f | sort | sed 's/^/  /')
