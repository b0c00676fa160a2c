#!/usr/bin/env bash
# The check that the test run left nothing in the real home and temporary
# folders: emergency copies (*.save*), a save's files (.*.kvedit-*), lock
# files (.#*) and whatever the private copy folder kvedit-UID holds, listed
# before the run and compared after it.
#
#   before=$(tests/leak_check.sh before)
#   tests/leak_check.sh after "$before"     # fails naming what is new
set -euo pipefail

list() {
  local dir
  # TMPDIR, and /tmp, where a program goes without it.
  for dir in "${HOME:-}" "${TMPDIR:-/tmp}" /tmp; do
    [ -n "$dir" ] && [ -d "$dir" ] || continue
    find "$dir" -maxdepth 1 \( -name '*.save*' -o -name '.*.kvedit-*' \
      -o -name '.#*' \) -print 2>/dev/null || true
    [ -d "$dir/kvedit-$(id -u)" ] &&
      find "$dir/kvedit-$(id -u)" -mindepth 1 -print 2>/dev/null || true
  done | sort -u
}

case "${1:-}" in
  before) list ;;
  after)
    left=$(comm -13 <(printf '%s\n' "${2:-}" | sort -u) <(list))
    if [ -n "$left" ]; then
      echo "FAIL: the tests left files outside their own folders:"
      printf '%s\n' "$left" | sed 's/^/  /'
      exit 1
    fi
    ;;
  *)
    echo "usage: $0 before | after LIST" >&2
    exit 2
    ;;
esac
