#!/usr/bin/env bash
# Builds the pages, embeds them and builds the executable. PRESET is "release" (default) or "test".
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-release}"
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"
