#!/usr/bin/env bash
# Builds the app (the app alone: no tests, no benchmarks) in build/ and starts
# it with the given arguments, for instance an app link:
#   scripts/run.sh tolva://switch
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh app
echo "run.sh: building the app in build/ (the first build takes a few minutes)"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target tolva -j"$(nproc)"
app=build/src/app/tolva
# GTK cannot open a window without a display; say how to run without one
# rather than let GTK fail.
if [[ -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} ]]; then
  command=$app
  (($#)) && command+=$(printf ' %q' "$@")
  echo "run.sh: no display (DISPLAY and WAYLAND_DISPLAY are unset); to run the app headless (packages xvfb, xauth, dbus): xvfb-run -a dbus-run-session -- $command" >&2
  exit 1
fi
exec "$app" "$@"
