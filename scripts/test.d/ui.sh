#!/usr/bin/env bash
# The page: type check, lint (ESLint with the React hooks rules), formatting (Prettier) and the
# Vitest suite.
set -euo pipefail
cd "$(dirname "$0")/../../ui"
[ -d node_modules ] || npm ci --no-audit --no-fund --loglevel=error
npx --no-install tsc --noEmit
npx --no-install eslint . --max-warnings 0
npx --no-install prettier --check . >/dev/null || {
  npx --no-install prettier --list-different .
  echo "ui: files above are not as Prettier writes them (run: cd ui && npm run format)" >&2
  exit 1
}
npx --no-install vitest run
