#!/bin/sh
# docs/architecture.md maps every source folder: each top-level folder that
# holds C++ sources is named there as `folder/`.
# Usage: check_architecture_map.sh SOURCE-DIR
set -u
cd "$1" || exit 1
missing=""
for dir in */; do
  dir=${dir%/}
  case $dir in build*) continue ;; esac
  find "$dir" -name '*.cpp' -o -name '*.h' | grep -q . || continue
  grep -q "\`$dir/\`" docs/architecture.md || missing="$missing $dir"
done
if [ -n "$missing" ]; then
  echo "docs/architecture.md does not map:$missing"
  exit 1
fi
echo "docs/architecture.md maps every source folder"
