#!/usr/bin/env bash
# scripts/setup run by a user who is not root, on a machine without sudo, with packages missing:
# it names them and the command to run as root, and fails; it never calls apt-get.
set -euo pipefail
setup=${1:?usage: setup_test.sh PATH/TO/scripts/setup}
stubs=$(mktemp -d)
trap 'rm -rf "$stubs"' EXIT
# A dpkg-query that knows no package, an id that is not root, an apt-get that must not run; no sudo.
printf '#!/bin/sh\nexit 1\n' >"$stubs/dpkg-query"
printf '#!/bin/sh\necho 1000\n' >"$stubs/id"
printf '#!/bin/sh\necho apt-get ran >&2\nexit 99\n' >"$stubs/apt-get"
chmod +x "$stubs"/*
for tool in bash env grep; do ln -s "$(command -v "$tool")" "$stubs/$tool"; done

status=0
output=$(PATH="$stubs" "$setup" test 2>&1) || status=$?
fail() { echo "FAIL: $1"; echo "--- output:"; echo "$output"; exit 1; }
[ "$status" -ne 0 ] || fail "exit status 0 without a way to install"
[ "$status" -ne 127 ] || fail "exit status 127 (a command not found)"
# Everything the test suite uses, so that the README's test command leaves no test out: the
# file library the read-back tests link, and pkg-config, through which CMake finds it.
grep -q "missing: build-essential cmake libncurses-dev libgtest-dev tmux strace pkg-config libtifiles-dev$" <<<"$output" ||
  fail "the missing packages are not named"
grep -q "run as root: apt-get update && apt-get install -y build-essential" <<<"$output" ||
  fail "the apt-get line is not given"
grep -q "apt-get ran" <<<"$output" && fail "apt-get was called"
grep -q "command not found" <<<"$output" && fail "a command was not found"
echo "setup_test: ok"
