#!/usr/bin/env bash
# cmake --install into a fresh prefix, then the manual page as man shows it:
# every command, the native program's options, each key, escape and
# directive of the bundled manual, and the examples.
# usage: install_test.sh BUILD_DIR
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null
for file in bin/paginex share/man/man1/paginex.1 share/doc/paginex/manual.txt; do
  [[ -f $prefix/$file ]] || { echo "not installed: $file"; exit 1; }
done
"$prefix/bin/paginex" --version

if ! command -v man >/dev/null; then
  echo "man is not installed"
  exit 77
fi
page=$(MANPATH="$prefix/share/man" MANWIDTH=100 man paginex 2>/dev/null)
missing=0
for expected in 'paginex build' 'paginex shot' 'paginex view' 'paginex help SUBCOMMAND' --native --extract \
    --safe --title --attribute --keys --format KEYS ESCAPES DIRECTIVES EXAMPLES \
    'PgDn, PgUp' 'Down, Up' 'Right, Left' 'Home, End' 'F1 to F10' 'Ctrl+S, U' Esc \
    '~~ ' '~4Ered~1F' '~#x' '~{braces}' '~4u' '~q' \
    '~/H{text}' '~/F{text}' '~/O  ~/N' '~/P  ~/R' '~/W' '~/{text}' '~/0 to ~/9' '~/S  ~/B' \
    '~/U  ~/D' '~/Z  ~/T' '~/X{command}' '~/Q' 'paginex build notes.txt --native -o notes'; do
  if [[ $page != *"$expected"* ]]; then
    echo "the manual page does not show: $expected"
    missing=1
  fi
done
exit $missing
