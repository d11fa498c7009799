#!/usr/bin/env bash
# Runs every test: the C++ unit tests (also under AddressSanitizer and
# UndefinedBehaviorSanitizer), the JavaScript tests, the end-to-end tests of
# the real app under Xvfb (with the shipped optimised build, then once more
# with both sanitizers) and the checks of its Debian package. Installs what
# is missing first.
set -uo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
jobs=$(nproc)
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT

scripts/setup.sh || exit 1

step() { printf '\n== %s\n' "$*"; }
failed=0

step "the app as scripts/run.sh builds it, without a display"
# run.sh builds the app target alone in build/, and without a display says how
# to run the app headless instead of starting it. The full build goes on from there.
env -u DISPLAY -u WAYLAND_DISPLAY scripts/run.sh >"$logs/run.log" 2>&1
run_status=$?
if ((run_status == 0)) || [[ ! -x build/src/app/tolva ]] || ! tail -n 1 "$logs/run.log" | grep -q 'xvfb-run'; then
  cat "$logs/run.log"
  echo "run.sh: FAILED (status $run_status)"
  exit 1
fi
tail -n 1 "$logs/run.log"

step "build"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >"$logs/configure.log" || { cat "$logs/configure.log"; exit 1; }
cmake --build build -j"$jobs" >"$logs/build.log" 2>&1 || { cat "$logs/build.log"; exit 1; }
grep -E 'warning:' "$logs/build.log" || true

step "build with sanitizers (the app and the unit tests)"
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DTOLVA_SANITIZE=ON -DTOLVA_BUILD_GTK=ON \
  -DTOLVA_BUILD_BENCH=OFF >"$logs/configure-sanitize.log" || { cat "$logs/configure-sanitize.log"; exit 1; }
cmake --build build-sanitize -j"$jobs" >"$logs/build-sanitize.log" 2>&1 || { cat "$logs/build-sanitize.log"; exit 1; }

step "unit tests with sanitizers"
ctest --test-dir build-sanitize -L unit --output-on-failure -j"$jobs" 2>&1 | tee "$logs/sanitize.log" | tail -n 40
[[ ${PIPESTATUS[0]} -eq 0 ]] || failed=1

step "C++ tests (unit, conformance, end to end)"
ctest --test-dir build --output-on-failure -j"$jobs" 2>&1 | tee "$logs/ctest.log"
[[ ${PIPESTATUS[0]} -eq 0 ]] || failed=1

step "JavaScript tests"
js_tests=$(find tests/js tests/e2e -name '*.test.mjs' 2>/dev/null | sort)
if [[ -n "$js_tests" ]]; then
  TOLVA_BUILD_DIR="$root/build" node --test --test-reporter=spec $js_tests 2>&1 | tee "$logs/node.log"
  [[ ${PIPESTATUS[0]} -eq 0 ]] || failed=1
else
  echo "no JavaScript tests" | tee "$logs/node.log"
fi

# The same end-to-end tests against the sanitizer build: a memory fault or
# undefined behaviour in the shell ends the app with its report, and the test
# that caused it fails with the report (tests/e2e/support/session.mjs sets
# the sanitizers' options and gives the slower app more time).
step "end-to-end tests with sanitizers"
e2e_tests=$(find tests/e2e -name '*.test.mjs' 2>/dev/null | sort)
if [[ -n "$e2e_tests" ]]; then
  TOLVA_BUILD_DIR="$root/build-sanitize" node --test --test-reporter=spec $e2e_tests 2>&1 | tee "$logs/node-sanitize.log"
  [[ ${PIPESTATUS[0]} -eq 0 ]] || failed=1
else
  echo "no end-to-end tests" | tee "$logs/node-sanitize.log"
fi

step "Debian package (built, checked, and as root installed, started and removed)"
tests/package/package.sh 2>&1 | tee "$logs/package.log"
[[ ${PIPESTATUS[0]} -eq 0 ]] || failed=1

step "fuzzing the URL parser and the installations reader (short runs)"
tests/fuzz/run.sh 20 >"$logs/fuzz.log" 2>&1 \
  && echo "fuzz: no findings in 20 s for each target" | tee "$logs/fuzz-summary.log" \
  || { tail -n 40 "$logs/fuzz.log"; echo "fuzz: FAILED" | tee "$logs/fuzz-summary.log"; failed=1; }

step "summary"
grep -E 'tests passed|tests failed out of' "$logs/sanitize.log" | sed 's/^/sanitized unit tests: /' || true
grep -E 'tests passed|tests failed out of' "$logs/ctest.log" | sed 's/^/ctest: /' || true
grep -E '^package: ' "$logs/package.log" || echo "package: FAILED"
cat "$logs/fuzz-summary.log"
grep -E '^(ℹ|#) (tests|pass|fail|skipped)' "$logs/node.log" | sed 's/^/node: /' || true
grep -E '^(ℹ|#) (tests|pass|fail|skipped)' "$logs/node-sanitize.log" | sed 's/^/node with sanitizers: /' || true
exit $failed
