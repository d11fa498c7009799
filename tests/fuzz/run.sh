#!/usr/bin/env bash
# Builds the URL parser's fuzz target (libFuzzer with AddressSanitizer and
# UndefinedBehaviorSanitizer) in its own directory and runs it for the given
# number of seconds. Exits non-zero when the fuzzer finds a crash, a
# sanitizer report or a broken round trip.
#
# Usage: tests/fuzz/run.sh [SECONDS]   (default 20)
# The build directory is $TOLVA_FUZZ_DIR, else build-fuzz in the project.
set -euo pipefail
seconds=${1:-20}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
out=${TOLVA_FUZZ_DIR:-$root/build-fuzz}
compiler=$(command -v clang++-14 || command -v clang++)
mkdir -p "$out/corpus"

# shellcheck disable=SC2046  # pkg-config prints several words on purpose
"$compiler" -std=c++20 -O1 -g -fno-omit-frame-pointer \
  -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I"$root/src" "$here/url_fuzz.cpp" "$root"/src/url/*.cpp \
  $(pkg-config --cflags --libs icu-uc) -o "$out/url_fuzz"

# A few seeds so that the run starts from real URLs; the fuzzer adds to them.
seeds=(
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
for i in "${!seeds[@]}"; do
  printf '\0%b' "${seeds[$i]}" >"$out/corpus/seed-$i"
done

cd "$out"
exec ./url_fuzz -max_total_time="$seconds" -max_len=1024 -timeout=10 -rss_limit_mb=2048 \
  -dict="$here/url.dict" -print_final_stats=1 corpus
