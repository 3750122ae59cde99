#!/usr/bin/env bash
# Keeps the C++ code in the style of .clang-format. `--check` (the default) lists the files that
# deviate and fails when there are any; `--fix` rewrites them in place. The clang-format used is
# the one scripts/deps.sh installs, so every machine formats the same way.
set -euo pipefail
cd "$(dirname "$0")/.."
mode=${1:---check}
case "$mode" in
  --check | --fix) ;;
  *)
    echo "usage: scripts/format.sh [--check|--fix]" >&2
    exit 2
    ;;
esac
format=$(command -v clang-format || true)
if [ -z "$format" ]; then
  echo "format: clang-format is not installed (scripts/deps.sh installs it)" >&2
  exit 1
fi
# The project's own files, committed or new, without what the builds generate.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h' | sort -u |
    while read -r f; do [ -f "$f" ] && echo "$f"; done)
else
  mapfile -t files < <(find . -path './build*' -prune -o -path './.ccache' -prune -o \
    -type f \( -name '*.cpp' -o -name '*.h' \) -print | sed 's|^\./||' | sort)
fi
if [ "$mode" = --fix ]; then
  printf '%s\0' "${files[@]}" | xargs -0 -n 32 -P "$(nproc)" "$format" -i
  exit 0
fi
# clang-format names each deviating file in its warnings; only the names are kept.
deviating=$(printf '%s\0' "${files[@]}" | xargs -0 -n 32 -P "$(nproc)" "$format" --dry-run 2>&1 |
  sed -nE 's/^([^:]+):[0-9]+:[0-9]+: (warning|error): code should be clang-formatted.*/\1/p' | sort -u)
if [ -n "$deviating" ]; then
  count=$(wc -l <<<"$deviating")
  echo "$deviating"
  echo "format: $count of ${#files[@]} files deviate from .clang-format; scripts/format.sh --fix formats them" >&2
  exit 1
fi
echo "format: ${#files[@]} files follow .clang-format"
