#!/usr/bin/env bash
# Builds the parsers' fuzz harnesses with clang and runs each for SECONDS (default 60), keeping
# its corpus under build/fuzz/corpus. Not part of the test command.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
if ! command -v clang++ >/dev/null 2>&1; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends clang
fi
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
for fuzzer in placement_fuzzer relaunch_marker_fuzzer imported_body_fuzzer release_metadata_fuzzer; do
  corpus="build/fuzz/corpus/${fuzzer}"
  mkdir -p "$corpus"
  echo "== ${fuzzer} for ${seconds} s"
  "build/fuzz/fuzz/${fuzzer}" -max_total_time="$seconds" -print_final_stats=1 "$corpus"
done
