#!/usr/bin/env bash
# Installs what is missing, builds korvel and starts it.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
bash scripts/install-deps.sh
cmake -S . -B build >/dev/null
cmake --build build -j "$(nproc)" --target korvel
exec build/korvel/korvel "$@"
