#!/bin/sh
# The long soak: 10 000 mixed requests (or $1) against quillbox-serve, checking that its open
# descriptors, temporary files and resident memory do not grow. Needs a built tree:
#   cmake -S . -B build -DQUILLBOX_BUILD_UI=OFF && cmake --build build -j2 && tests/soak.sh
# BUILD_DIR picks another build folder.
set -eu
build=${BUILD_DIR:-$(dirname "$0")/../build}
QUILLBOX_SOAK_REQUESTS=${1:-10000} exec "$build/bin/quillbox_tests" --gtest_filter='Soak.*'
