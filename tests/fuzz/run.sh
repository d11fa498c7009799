#!/usr/bin/env bash
# Builds the fuzz targets (libFuzzer with AddressSanitizer and
# UndefinedBehaviorSanitizer) in their own directory and runs each for the
# given number of seconds: the URL parser, and the reader of
# installations.json. Exits non-zero when a fuzzer finds a crash, a sanitizer
# report or a broken round trip.
#
# Usage: tests/fuzz/run.sh [SECONDS]   (default 20, for each target)
# The build directory is $TOLVA_FUZZ_DIR, else build-fuzz in the project.
set -euo pipefail
seconds=${1:-20}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
out=${TOLVA_FUZZ_DIR:-$root/build-fuzz}
compiler=$(command -v clang++)

# build TARGET SOURCES...: the target from tests/fuzz/TARGET.cpp and the
# given sources of the project, with the URL parser's libraries.
build() {
  local target=$1
  shift
  # shellcheck disable=SC2046  # pkg-config prints several words on purpose
  "$compiler" -std=c++20 -O1 -g -fno-omit-frame-pointer \
    -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    -I"$root/src" "$here/$target.cpp" "$@" \
    $(pkg-config --cflags --libs icu-uc) -o "$out/$target"
}

# run TARGET: fuzzes it from its corpus folder, with its dictionary.
run() {
  local target=$1 name=${1%_fuzz}
  (cd "$out" && ./"$target" -max_total_time="$seconds" -max_len=1024 -timeout=10 \
    -rss_limit_mb=2048 -dict="$here/$name.dict" -print_final_stats=1 "corpus-$name")
}

mkdir -p "$out/corpus-url" "$out/corpus-installations"
build url_fuzz "$root"/src/url/*.cpp
build installations_fuzz "$root"/src/url/*.cpp "$root"/src/installations/installations.cpp \
  "$root"/src/installations/json.cpp

# A few seeds so that each run starts from real input; the fuzzer adds to them.
url_seeds=(
  "https://user:pass@Example.COM:8080/a/./b/../c?q=1#f"
  "http://0x7f.1/%2e%2E/x"
  "http://[::ffff:1.2.3.4]/"
  "https://b\xc3\xbccher.de/"
  "file:///C|/x/../y"
  "tolva://pair?url=https%3A%2F%2Fx&code=00"
  "blob:https://example.com/u"
  "data:text/plain,a b ?c#d"
  "sc://h\xc3\xbc/p"
  "../x?y#z"
)
for i in "${!url_seeds[@]}"; do
  printf '\0%b' "${url_seeds[$i]}" >"$out/corpus-url/seed-$i"
done
installations_seeds=(
  '{\n  "list": [\n    "https://a.example",\n    "http://b.example:8080/x"\n  ],\n  "last": "https://a.example",\n  "standard": null\n}'
  '{"list":[],"last":null,"standard":null}'
  '[["a\\u00fc\\n"],"a",null]'
  '{"standard":"x","theme":{"list":[1]},"list":["x"]}'
)
for i in "${!installations_seeds[@]}"; do
  printf '%b' "${installations_seeds[$i]}" >"$out/corpus-installations/seed-$i"
done

run url_fuzz
run installations_fuzz
