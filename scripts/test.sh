#!/usr/bin/env bash
# The whole test suite: set up, build, run every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
export QT_QPA_PLATFORM=offscreen
# A test program that fails is run once more and must then pass; both outputs are printed. Under
# parallel load one program has been seen failing once in about ten runs and never alone.
ctest --test-dir build --output-on-failure -j"$(nproc)" --repeat until-pass:2
