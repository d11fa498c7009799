#!/usr/bin/env bash
# The Debian package as scripts/package.sh builds it: its control fields agree
# with config/app.json, its dependencies name the packages of the binary's
# libraries, it holds the app, the desktop entry and the icons and nothing of
# the test build or the benchmarks, and lintian finds no error. As root, on a
# machine where nothing of the package is present yet, it is also installed
# (the desktop's databases then know the scheme handler and the icons, and the
# installed app opens its window under Xvfb) and removed again, leaving
# nothing behind. The removal runs on every way out of this script.
set -uo pipefail
cd "$(dirname "$0")/../.."
root=$(pwd)
work=$(mktemp -d)
passed=0
failed=0
skipped=0
installed_package=""
app_pid=""
xvfb_pid=""
dbus_pid=""

check() {  # check <what> <command...>: one named check
  local what=$1
  shift
  if "$@"; then
    passed=$((passed + 1))
    echo "ok - $what"
  else
    failed=$((failed + 1))
    echo "not ok - $what"
  fi
}
skip() {
  skipped=$((skipped + 1))
  echo "skipped - $*"
}
not() { ! "$@"; }
quietly() { "$@" >"$work/output" 2>&1 || { cat "$work/output"; return 1; }; }
same() { [[ "$1" == "$2" ]] || { printf '  expected: %s\n  actual:   %s\n' "$2" "$1"; return 1; }; }
contains() { grep -qF -- "$2" <<<"$1" || { printf '  %s\n  lacks: %s\n' "$1" "$2"; return 1; }; }

cleanup() {
  [[ -n $app_pid ]] && kill "$app_pid" 2>/dev/null
  [[ -n $dbus_pid ]] && kill "$dbus_pid" 2>/dev/null
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null
  if [[ -n $installed_package ]]; then
    apt-get purge -y -qq -o DPkg::Lock::Timeout=600 "$installed_package" >/dev/null 2>&1 ||
      dpkg --purge "$installed_package" >/dev/null 2>&1
  fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

setting() { node -p "require('$root/config/app.json').$1"; }
name=$(setting package.name)
app_id=$(setting identifier)
entry=/usr/share/applications/$app_id.desktop

# --- the Debian form of a semantic version --------------------------------
# Pairs in semantic-version order: dpkg must order their Debian forms alike,
# and each form must be a version of its own (no Debian revision).
cat >"$work/version.cmake" <<EOF
include($root/packaging/debian-version.cmake)
tolva_debian_version("\${semantic}" debian)
message("\${debian}")
EOF
debian_version() { cmake -Dsemantic="$1" -P "$work/version.cmake" 2>&1; }
native_version() { dpkg --validate-version "$1" && [[ $1 != *-* ]]; }
while read -r older newer; do
  check "version $older sorts before $newer" \
    dpkg --compare-versions "$(debian_version "$older")" lt "$(debian_version "$newer")"
  check "version $older is a version without Debian revision" native_version "$(debian_version "$older")"
done <<'EOF'
0.1.0 0.1.1
0.9.9 1.0.0-rc.1
1.0.0-alpha 1.0.0-beta
1.0.0-alpha-2 1.0.0-alpha.2
1.0.0-rc.1 1.0.0
1.0.0-rc.1+build.5 1.0.0
1.0.0+build-7 1.0.1
EOF

# --- building the package -------------------------------------------------
deb=$(scripts/package.sh) || { echo "not ok - scripts/package.sh builds the package"; exit 1; }
check "scripts/package.sh names one package file" test -f "$deb"
field() { dpkg-deb --field "$deb" "$1"; }

check "Package is the configured package name" same "$(field Package)" "$name"
check "Version is the configured version" same "$(field Version)" "$(debian_version "$(setting version)")"
check "Section is the configured section" same "$(field Section)" "$(setting bundle.linux.deb.section)"
check "the synopsis is the configured description" \
  same "$(field Description | head -n 1)" "$(setting package.description)"
check "the extended description is the configured long description" \
  same "$(field Description | tail -n +2 | sed 's/^ //' | tr '\n' ' ' | sed 's/ $//')" \
  "$(setting bundle.longDescription)"
check "the description's lines fit in 80 columns" same "$(field Description | awk 'length > 80')" ""
check "Recommends the German dictionary of the spell checker" same "$(field Recommends)" "hunspell-de-de"
check "no maintainer scripts" \
  same "$(dpkg-deb --ctrl-tarfile "$deb" | tar -t | grep -vx '\./' | sort | tr '\n' ' ')" "./control ./md5sums "

# Every library the binary needs comes from a package that Depends names.
dpkg-deb -x "$deb" "$work/tree"
depends=$(field Depends | tr ',' '\n' | sed 's/^ *//; s/ .*//')
owner_of() {  # the package that holds a library, by the path ldconfig knows or its target
  local path target
  path=$(ldconfig -p | awk -v lib="$1" '$1 == lib { print $NF; exit }')
  target=$(dirname "$path")/$(basename "$(realpath "$path")")
  dpkg -S "$path" "$target" "/usr$path" "/usr$target" 2>/dev/null | head -n 1 | cut -d: -f1
}
for library in $(objdump -p "$work/tree/usr/bin/tolva" | awk '$1 == "NEEDED" { print $2 }'); do
  owner=$(owner_of "$library")
  check "Depends names ${owner:-the package} that provides $library" grep -qx -- "${owner:-?}" <<<"$depends"
done

expected_files="/usr/bin/tolva
/usr/share/applications/$app_id.desktop
/usr/share/doc/$name/changelog.gz
/usr/share/doc/$name/copyright
/usr/share/icons/hicolor/128x128/apps/$app_id.png
/usr/share/icons/hicolor/128x128@2/apps/$app_id.png
/usr/share/icons/hicolor/32x32/apps/$app_id.png"
contents=$(dpkg-deb --contents "$deb")
files=$(awk '$1 !~ /^d/ { sub(/^\./, "", $6); print $6 }' <<<"$contents" | sort)
paths=$(awk '{ sub(/^\./, "", $6); sub(/\/$/, "", $6); if ($6 != "") print $6 }' <<<"$contents")
check "the package holds the app, its entry, icons and documents, and nothing else" same "$files" "$expected_files"
check "the app is the shipped build, without the test control channel" \
  not grep -q TOLVA_TEST_CONTROL "$work/tree/usr/bin/tolva"
while read -r folder size; do
  check "the icon in $folder has $size pixels" \
    contains "$(file "$work/tree/usr/share/icons/hicolor/$folder/apps/$app_id.png")" "PNG image data, $size,"
done <<'EOF'
32x32 32 x 32
128x128 128 x 128
128x128@2 256 x 256
EOF

packaged_entry=$work/tree$entry
check "the desktop entry is valid" quietly desktop-file-validate "$packaged_entry"
check "the desktop entry declares the scheme tolva" \
  contains "$(grep '^MimeType=' "$packaged_entry")" "x-scheme-handler/tolva;"
exec_line=$(sed -n 's/^Exec=//p' "$packaged_entry")
check "the desktop entry starts the packaged app" test -x "$work/tree/usr/bin/${exec_line%% *}"
check "the desktop entry's icon is the packaged one" \
  test -f "$work/tree/usr/share/icons/hicolor/32x32/apps/$(sed -n 's/^Icon=//p' "$packaged_entry").png"
zcat "$work/tree/usr/share/doc/$name/changelog.gz" >"$work/changelog"
check "the changelog's version is the package's" \
  same "$(dpkg-parsechangelog -l "$work/changelog" -S Version)" "$(field Version)"

check "lintian reports no error" lintian --fail-on error "$deb"

# --- installing, starting and removing ------------------------------------
installed_status() { dpkg-query -W -f='${Status}' "$name" 2>/dev/null; }
in_mime_cache() { grep -qx "x-scheme-handler/tolva=.*$app_id.desktop;.*" /usr/share/applications/mimeinfo.cache; }
in_icon_cache() { grep -qaF "$app_id" /usr/share/icons/hicolor/icon-theme.cache; }
# The desktop's answer, without a person's own choices or a copy installed
# under /usr/local.
default_handler() {
  mkdir -p "$work/query"
  env -i PATH=/usr/bin:/bin HOME="$work/query" XDG_CONFIG_HOME="$work/query" \
    XDG_DATA_HOME="$work/query" XDG_DATA_DIRS=/usr/share xdg-mime query default x-scheme-handler/tolva
}
present() { while read -r path; do [[ -e $path ]] && echo "$path"; done <<<"$1"; }

# Opens the installed app as the desktop would, by its entry's command, in a
# private X display and D-Bus session, and waits for its window.
start_installed_app() {
  mkdir -p "$work/home" "$work/runtime" && chmod 700 "$work/runtime"
  Xvfb -displayfd 5 -screen 0 1280x800x24 -nolisten tcp 5>"$work/display" 2>/dev/null &
  xvfb_pid=$!
  for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.1; done
  local display=":$(head -n 1 "$work/display")"
  dbus-daemon --session --fork --print-address=1 --print-pid=1 >"$work/dbus" || return 1
  dbus_pid=$(sed -n 2p "$work/dbus")
  local command
  command=$(sed -n 's/^Exec=//p' "$entry")
  env -i PATH=/usr/bin:/bin HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" DISPLAY="$display" \
    DBUS_SESSION_BUS_ADDRESS="$(sed -n 1p "$work/dbus")" GDK_BACKEND=x11 GSETTINGS_BACKEND=memory \
    GTK_IM_MODULE=none NO_AT_BRIDGE=1 WEBKIT_DISABLE_COMPOSITING_MODE=1 LANG=C.UTF-8 \
    ${command% %u} >"$work/app.log" 2>&1 &
  app_pid=$!
  local class by_name by_class
  class=$(sed -n 's/^StartupWMClass=//p' "$entry")  # else the desktop goes by the entry's name
  class=${class:-$app_id}
  by_name=$(DISPLAY=$display timeout 120 xdotool search --sync --onlyvisible --name '^Tolva$' | head -n 1)
  by_class=$(DISPLAY=$display xdotool search --onlyvisible --class "^${class//./\\.}$" | head -n 1)
  kill -0 "$app_pid" 2>/dev/null || { cat "$work/app.log"; return 1; }
  [[ -n $by_name && $by_name == "$by_class" ]] || { cat "$work/app.log"; return 1; }
}
stop_installed_app() {
  kill "$app_pid" "$dbus_pid" "$xvfb_pid" 2>/dev/null
  wait "$app_pid" "$xvfb_pid" 2>/dev/null
  app_pid="" dbus_pid="" xvfb_pid=""
}

if [[ $(id -u) -ne 0 ]]; then
  skip "installing the package needs root"
else
  # Runs of this test on one machine take turns; each installs only where
  # neither the package nor any of its files is there already, so that it
  # removes nothing it did not bring.
  exec {lock}>/tmp/tolva-package-install.lock
  if ! flock -w 900 "$lock"; then
    skip "another run kept the package test's lock"
  elif [[ -n $(installed_status) && $(installed_status) != *not-installed ]]; then
    skip "$name is installed on this machine already"
  elif [[ -n $(present "$files") ]]; then
    skip "files of $name are on this machine already"
  else
    before=$(present "$paths")
    installed_package=$name
    check "apt-get installs the package" \
      quietly apt-get install -y -qq --no-install-recommends -o DPkg::Lock::Timeout=600 "$deb"
    check "the package is installed" same "$(installed_status)" "install ok installed"
    check "the desktop database names the entry for the scheme tolva" in_mime_cache
    check "xdg-mime names the app's entry as the handler of tolva:" same "$(default_handler)" "$app_id.desktop"
    check "the icon cache holds the app's icon" in_icon_cache
    check "the installed app opens its window, titled Tolva, of the entry's window class" start_installed_app
    stop_installed_app

    check "apt-get removes the package" quietly apt-get purge -y -qq -o DPkg::Lock::Timeout=600 "$name"
    installed_package=""
    check "the package is gone" same "$(installed_status | sed 's/.*not-installed$//')" ""
    check "no file or folder of the package is left" same "$(present "$paths")" "$before"
    check "the desktop database no longer names the entry" not in_mime_cache
    check "xdg-mime names no handler of tolva:" same "$(default_handler)" ""
    check "the icon cache no longer holds the app's icon" not in_icon_cache
  fi
fi

echo "package: $passed passed, $failed failed, $skipped skipped"
((failed == 0))
