#!/usr/bin/env bash
# Installs what the tests need, builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer (warnings are errors, as in CI), and runs every test with CTest.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh --test
cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTAVLO_SANITIZE=ON -DTAVLO_STRICT=ON \
    >/dev/null
cmake --build build-sanitize
cd build-sanitize
ctest --output-on-failure --parallel 2 "$@"
