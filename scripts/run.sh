#!/usr/bin/env bash
# Builds the app and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" >/dev/null
if [[ ! -x build/src/app/tolva ]]; then
  echo "The app window is not built yet: the window shell has not landed." >&2
  exit 1
fi
exec build/src/app/tolva "$@"
