#!/usr/bin/env bash
# style_check.sh [BASE] - the format (.clang-format) and naming (.clang-tidy) rules on the lines
# changed since BASE (default: main), committed or not. Never over the whole tree: code older
# than the rules keeps its lines until someone changes them.
# Needs clang-format and clang-tidy (14) and a configured build/default for compile commands;
# clang-tidy 14 does not parse all of C++23, so only its naming findings count.
set -uo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
base=${1:-main}
status=0

format=$(git clang-format --quiet --diff --extensions h,cpp "$base" -- src bench tools 2>&1)
if [ -n "$format" ] && [ "$format" != "no modified files to format" ]; then
  echo "$format"
  echo "style_check.sh: the changed lines above are not formatted (git clang-format $base)" >&2
  status=1
fi

if [ -f build/default/compile_commands.json ]; then
  naming=$(git diff -U0 "$base" -- 'src/*.cpp' 'bench/*.cpp' 'tools/*.cpp' |
           clang-tidy-diff -p1 -quiet -path build/default -extra-arg=-std=c++2b 2>/dev/null |
           grep -E '^/.*/(src|bench|tools)/.*readability-identifier-naming')
  if [ -n "$naming" ]; then
    echo "$naming"
    status=1
  fi
else
  echo "style_check.sh: no build/default/compile_commands.json; naming not checked" >&2
fi
exit $status
