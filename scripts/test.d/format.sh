#!/usr/bin/env bash
# C++ style: every tracked source file is as clang-format writes it.
set -euo pipefail
cd "$(dirname "$0")/../.."
git ls-files -z '*.cpp' '*.h' '*.hpp' '*.cc' | xargs -0 -r clang-format --dry-run --Werror
echo "format: C++ sources are clang-formatted"
