#!/usr/bin/env bash
# scripts/check-layers on a copy of src/: the tree as it is passes; an include that the layer file
# does not allow fails with a line naming the file, the include and what its folder may include,
# as do a folder the layer file leaves out and arrows that go round in a circle.
set -euo pipefail
root=${1:?usage: check_layers_test.sh SOURCE_DIR}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() { echo "FAIL: $1"; echo "--- output:"; echo "$output"; exit 1; }
fresh() {
  rm -rf "$work/tree"
  mkdir -p "$work/tree/scripts" "$work/tree/tests"
  cp -r "$root/src" "$work/tree/src"
  cp "$root/scripts/check-layers" "$work/tree/scripts/"
}
run() {
  status=0
  output=$("$work/tree/scripts/check-layers" 2>&1) || status=$?
}

fresh
run
[ "$status" -eq 0 ] || fail "the tree as it is does not pass"

# Sideways (calc/ and terminal/, screens/ and port/ stand side by side) and upward, each with
# what the including folder may include.
while IFS='|' read -r file include may; do
  fresh
  sed -i "0,/^#include/s||#include \"$include\"\n#include|" "$work/tree/src/$file"
  run
  [ "$status" -ne 0 ] || fail "src/$file including $include passes"
  grep -qF "src/$file includes $include: src/layers.txt lets ${file%%/*} include only $may" \
    <<<"$output" || fail "no line for src/$file including $include"
done <<'CASES'
calc/tables.h|terminal/terminal.h|base
screens/name_entry.h|port/translation.h|passes calc base
base/errors.h|convert/engine.h|no other folder
CASES

# A folder with no line, and a circle of arrows.
fresh
mkdir "$work/tree/src/extra"
run
[ "$status" -ne 0 ] && grep -q "src/extra has no line" <<<"$output" || fail "a folder with no line passes"
fresh
sed -i 's/^base:.*/base: cli/' "$work/tree/src/layers.txt"
run
[ "$status" -ne 0 ] && grep -q "go round in a circle" <<<"$output" || fail "a circle of layers passes"
echo "check-layers test: ok"
