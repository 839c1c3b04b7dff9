#!/usr/bin/env bash
# Formats the tree's C++ files with the .clang-format at the root.
#   scripts/format.sh           formats them in place
#   scripts/format.sh --check   changes nothing; lists each file whose format
#                               differs and fails when there is one
# The files are those git tracks (*.cpp, *.cc, *.h, *.hpp), build folders and
# third-party folders left out. The style is clang-format 14's (Debian 12):
# another version may format some constructs otherwise, so it is refused.
set -euo pipefail
cd "$(dirname "$0")/.."

check=0
case "${1:-}" in
  --check) check=1 ;;
  "") ;;
  *)
    echo "usage: scripts/format.sh [--check]" >&2
    exit 2
    ;;
esac

find_tool() {
  tool=""
  for candidate in clang-format-14 clang-format; do
    if command -v "$candidate" >/dev/null 2>&1; then
      tool="$candidate"
      return
    fi
  done
}
find_tool
if [ -z "$tool" ]; then bash scripts/setup.sh && find_tool; fi
if [ -z "$tool" ]; then
  echo "format: clang-format is not installed (scripts/setup.sh installs it)" >&2
  exit 2
fi
version="$("$tool" --version)"
if ! [[ "$version" =~ version\ 14\. ]]; then
  echo "format: $tool is not clang-format 14 ($version)" >&2
  exit 2
fi

files=()
while IFS= read -r -d '' f; do
  case "$f" in
    build/* | build-*/* | */third_party/* | third_party/* | */3rdparty/* | 3rdparty/* | */vendor/* | vendor/*) continue ;;
  esac
  [ -f "$f" ] && files+=("$f")
done < <(git ls-files -z -- '*.cpp' '*.cc' '*.h' '*.hpp')

if [ ${#files[@]} -eq 0 ]; then
  echo "format: no C++ files found" >&2
  exit 2
fi

if [ "$check" -eq 0 ]; then
  printf '%s\0' "${files[@]}" | xargs -0 -n 50 -P "$(nproc)" "$tool" -i --style=file
  echo "format: ${#files[@]} files formatted"
  exit 0
fi

# Each file that differs is named in clang-format's errors
# ("file:line:col: error: code should be clang-formatted").
report="$(printf '%s\0' "${files[@]}" |
  xargs -0 -n 25 -P "$(nproc)" "$tool" --dry-run -Werror --style=file 2>&1 >/dev/null || true)"
failed=()
while IFS= read -r f; do
  [ -n "$f" ] && failed+=("$f")
done < <(printf '%s\n' "$report" | sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: error: .*/\1/p' | sort -u)
if [ ${#failed[@]} -eq 0 ] && [ -n "$report" ]; then
  # an error that names no file (a missing or unreadable style file)
  printf '%s\n' "$report" >&2
  exit 2
fi
if [ ${#failed[@]} -ne 0 ]; then
  printf '%s\n' "${failed[@]}"
  echo "format: ${#failed[@]} of ${#files[@]} files differ from .clang-format (scripts/format.sh formats them)" >&2
  exit 1
fi
echo "format: ${#files[@]} files as .clang-format has them"
