#!/usr/bin/env bash
# Fails when the core objects, taken together, need anything from outside
# the core other than the memory routines and the pure-virtual trap that a
# DOS build supplies itself.
set -euo pipefail
allowed='^(memset|memcpy|memmove|__cxa_pure_virtual)$'
defined=$(nm --defined-only --format=just-symbols "$@" | sort -u)
needed=$(nm -u --format=just-symbols "$@" | sort -u)
bad=$(comm -23 <(echo "$needed") <(echo "$defined") | grep -Ev "$allowed" || true)
if [[ -n "$bad" ]]; then
  echo "core objects need symbols a freestanding build does not have:"
  echo "$bad" | c++filt
  exit 1
fi
echo "core is freestanding ($# objects)"
