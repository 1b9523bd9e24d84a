#!/usr/bin/env bash
# The main job on the embedded database: set up, build, and run the demo into ./demo.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
./build/src/incorpora-cli demo "${1:-demo}"
