#!/usr/bin/env bash
# Installs what the build and the tests need, builds, and runs every test: once in a normal
# build, once under AddressSanitizer + UndefinedBehaviorSanitizer; then the Windows side:
# cross-built with MinGW-w64 (dependencies cached by scripts/windows-deps.sh), its unit tests
# run under Wine in a Wine prefix of their own on an Xvfb display of their own (the window's tests
# included), and the server tests run from here against quillbox-serve.exe under Wine.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
scripts/install-deps.sh scripts/debian-packages.txt scripts/debian-test-packages.txt \
  scripts/debian-windows-packages.txt
jobs=$(nproc)

status=0
for variant in release asan; do
  build="$root/build-test-$variant"
  flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
  if [ "$variant" = asan ]; then
    flags=(-DCMAKE_BUILD_TYPE=Debug -DQUILLBOX_SANITIZE=ON)
  fi
  echo "== $variant build"
  cmake -S . -B "$build" "${flags[@]}" > /dev/null
  cmake --build "$build" -j "$jobs"
  echo "== $variant tests"
  (cd "$build" && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$jobs" --timeout 600) || status=1
done

echo "== windows dependencies"
prefix=${QUILLBOX_WINDOWS_DEPS_PREFIX:-$(scripts/windows-deps.sh)}
windows_build="$root/build-test-windows"
echo "== windows build"
cmake -S . -B "$windows_build" --toolchain cmake/mingw-w64-x86_64.cmake \
  -DQUILLBOX_WINDOWS_DEPS_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release > /dev/null
cmake --build "$windows_build" -j "$jobs"
# shellcheck source=scripts/wine-env.sh
source scripts/wine-env.sh
# The window tests show real windows: an X display with a window manager, and the window's
# Japanese face mapped to an installed font.
quillbox_wine_gui_session
echo "== windows tests (under Wine)"
(cd "$windows_build" && ctest --output-on-failure -j "$jobs" --timeout 600) || status=1
echo "== windows server tests (quillbox-serve.exe under Wine, driven from Linux)"
(cd "$root/build-test-release" &&
  QUILLBOX_SERVE_COMMAND="$QUILLBOX_WINE $windows_build/bin/quillbox-serve.exe" \
    ctest --output-on-failure -R '^WindowsServeTest\.' --timeout 900) || status=1
exit $status
