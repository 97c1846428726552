#!/usr/bin/env bash
# Fails when a C++ file drifts from .clang-format: with no file named, every tracked one
# (every one of the source folders, outside a git checkout).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
cd "$root"
format="${CLANG_FORMAT:-clang-format}"
if (($#)); then
  files=("$@")
elif [ -e .git ]; then
  mapfile -t files < <(git ls-files -- '*.cpp' '*.h')
else
  mapfile -t files < <(find app bench fuzz runtime sprites stop tests tools wizard \( -name '*.cpp' -o -name '*.h' \) | sort)
fi
((${#files[@]})) || { echo "check-format: no C++ file found" >&2; exit 2; }
if "$format" --style=file --dry-run -Werror "${files[@]}"; then
  echo "check-format: ${#files[@]} files as .clang-format has them"
else
  echo "check-format: the files above drift from .clang-format; run: $format -i FILE" >&2
  exit 1
fi
