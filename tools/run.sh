#!/bin/bash
# Placeholder until the window exists: builds the engine and runs a short demo.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
cmake -S . -B build/native -G Ninja >/dev/null
cmake --build build/native --target vexal_cli
for e in "1+2*3" "r = 2pi" "sin(30deg)" "5!" "1/0"; do echo "$e -> $(build/native/engine/vexal "$e")"; done
