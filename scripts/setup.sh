#!/usr/bin/env bash
# Installs what the project needs when it is missing: Debian packages (one
# `apt-get update` before the first install) and, for the tests, the npm
# packages locked in package-lock.json. Quiet when everything is there.
#
#   scripts/setup.sh        everything: building, running and testing
#   scripts/setup.sh app    only what building the app needs (scripts/run.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
mode=${1:-all}

# Configuring and building the app. The build folder is shared with the
# tests, so configuring it looks for GoogleTest and Google Benchmark too
# (small header packages); their targets are only built by the tests.
packages=(
  cmake g++ make pkg-config
  libgtk-4-dev libwebkitgtk-6.0-dev libsoup-3.0-dev libglib2.0-dev
  libicu-dev nlohmann-json3-dev libbrotli-dev libgdk-pixbuf-2.0-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
)
# The tests besides: clang for the fuzz targets (its runtime follows below),
# the headless session of the end-to-end tests (with a German keyboard
# layout, a small window manager and the German dictionary of the spell
# checker), and the package checks.
if [[ $mode != app ]]; then
  packages+=(
    clang xvfb xauth dbus dbus-bin xdotool imagemagick x11-xkb-utils xkb-data x11-utils evilwm
    hunspell-de-de
    dpkg-dev file lintian desktop-file-utils xdg-utils hicolor-icon-theme gtk-update-icon-cache
  )
fi

updated=false
install() {
  (($#)) || return 0
  echo "setup: installing $*"
  local sudo=""
  [[ $(id -u) -eq 0 ]] || sudo="sudo"
  if ! $updated; then
    $sudo apt-get update -qq
    updated=true
  fi
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "$@" >/dev/null
}

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$package")
done
if [[ $mode != app ]]; then
  command -v node >/dev/null 2>&1 || missing+=(nodejs)
  command -v npm >/dev/null 2>&1 || missing+=(npm)
fi
install "${missing[@]}"
[[ $mode != app ]] || exit 0

# The fuzz targets link clang's libFuzzer and sanitizer runtimes, which Debian
# ships apart from the compiler in a package named after the compiler's
# version (libclang-rt-14-dev beside clang-14 on Debian 12). The installed
# clang says whether it finds its runtime; the package system says which
# clang it is.
fuzzer_runtime=libclang_rt.fuzzer-$(uname -m).a
if [[ $(clang -print-file-name="$fuzzer_runtime") != /* ]]; then
  compiler_package=$(dpkg-query -S "$(readlink -f "$(command -v clang)")" | cut -d: -f1)
  install "libclang-rt-${compiler_package#clang-}-dev"
fi

# npm packages, reinstalled only when the lock file is newer than the last install.
if [[ -f package-lock.json ]]; then
  stamp=node_modules/.package-lock.json
  if [[ ! -f $stamp || package-lock.json -nt $stamp ]]; then
    npm ci --no-audit --no-fund --loglevel=error >/dev/null
  fi
fi
