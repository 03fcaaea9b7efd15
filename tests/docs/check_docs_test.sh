#!/usr/bin/env bash
# scripts/check-docs on a small tree of its own: silent while the map and
# the folders agree, and failing with its line for each way they part (a
# folder of every walked tree without its map line, a map line whose
# folder is gone).
# Usage: check_docs_test.sh CHECK_DOCS
set -euo pipefail
check="$1"
tree="$(mktemp -d)"
trap 'rm -rf "$tree"' EXIT

make_tree() {
  rm -rf "$tree" && mkdir -p "$tree"/{src/game,port/app,vesper/gpu,skellan/fs,rml/dom,scripts,docs}
  : >"$tree/scripts/run"
  printf '# Quistal\n`scripts/run` starts it.\n' >"$tree/README.md"
  : >"$tree/ARCHITECTURE.md"
  : >"$tree/docs/notes.md"
  {
    echo '| folder | what it holds |'
    echo '| --- | --- |'
    for dir in src/game port/app vesper/gpu skellan/fs rml/dom; do echo "| \`$dir/\` | something |"; done
  } >"$tree/src/README.md"
}

failed=0
expect() {  # name, expected exit status, expected line (empty: no output)
  local out status=0
  out="$("$check" "$tree" 2>&1)" || status=$?
  if [[ $status != "$2" || "$out" != "$3" ]]; then
    echo "FAIL $1: status $status, said: ${out:-nothing}" >&2
    failed=1
  fi
}

make_tree
expect "the map and the tree agree" 0 ""
for walked in src port vesper skellan rml; do
  make_tree
  mkdir "$tree/$walked/newmod"
  expect "a new folder in $walked/" 1 "check-docs: src/README.md has no line for the folder $walked/newmod/"
done
make_tree
echo '| `rml/gone/` | a folder that was removed |' >>"$tree/src/README.md"
expect "a map line for a missing folder" 1 "check-docs: src/README.md has a line for rml/gone/, which is no folder"
make_tree
: >"$tree/scripts/bench-new"
expect "a script no document names" 1 \
  "check-docs: no document names scripts/bench-new (README.md, ARCHITECTURE.md, docs/)"
exit "$failed"
