#!/usr/bin/env bash
# Sets up, builds the test build and runs every test: native unit tests, page module tests,
# page tests in Chromium (tests/browser) and the end-to-end tests against the real application.
set -uo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh || exit 1
scripts/build.sh test || exit 1

logs=$(mktemp -d)
status=0
scripts/with-desktop.sh ctest --preset test 2>&1 | tee "$logs/native.log" || status=1
npx vitest run 2>&1 | tee "$logs/pages.log" || status=1
npm run --silent test:browser 2>&1 | tee "$logs/browser.log" || status=1
scripts/with-desktop.sh node --experimental-websocket --test --test-concurrency=1 tests/e2e/ tests/browser/*.test.mjs 2>&1 | tee "$logs/e2e.log" || status=1

node scripts/test-summary.mjs "$logs"
exit $status
