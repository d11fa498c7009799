#!/usr/bin/env bash
# Installs what the project needs to build, run and test, when it is missing:
# Debian packages (one `apt-get update` before the first install) and the npm
# packages locked in package-lock.json. Quiet when everything is there.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  cmake g++ make pkg-config clang libclang-rt-14-dev
  libgtk-4-dev libwebkitgtk-6.0-dev libsoup-3.0-dev libglib2.0-dev
  libicu-dev nlohmann-json3-dev libbrotli-dev libgdk-pixbuf-2.0-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  xvfb xauth dbus dbus-bin xdotool imagemagick
  dpkg-dev file lintian desktop-file-utils xdg-utils hicolor-icon-theme gtk-update-icon-cache
)

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$package")
done
command -v node >/dev/null 2>&1 || missing+=(nodejs)
command -v npm >/dev/null 2>&1 || missing+=(npm)

if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  sudo=""
  [[ $(id -u) -eq 0 ]] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# npm packages, reinstalled only when the lock file is newer than the last install.
if [[ -f package-lock.json ]]; then
  stamp=node_modules/.package-lock.json
  if [[ ! -f $stamp || package-lock.json -nt $stamp ]]; then
    npm ci --no-audit --no-fund --loglevel=error >/dev/null
  fi
fi
