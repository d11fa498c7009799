#!/usr/bin/env bash
# Builds the app and its Debian package (CPack, see packaging/package.cmake)
# and prints the package's path: build/package/<name>_<version>_<arch>.deb.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" >/dev/null
rm -f build/package/*.deb
(cd build && cpack >cpack.log 2>&1) || { cat build/cpack.log >&2; exit 1; }
ls "$PWD"/build/package/*.deb
