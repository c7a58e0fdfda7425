#!/bin/sh
# docs/architecture.md maps every folder that holds sources (each host's
# folder too), and README's folder table names every top-level one.
# Usage: check_architecture_map.sh SOURCE-DIR
set -u
cd "$1" || exit 1
missing=""
unlisted=""
for dir in */ hosts/*/; do
  dir=${dir%/}
  case $dir in build*) continue ;; esac
  find "$dir" -name '*.cpp' -o -name '*.h' | grep -q . || continue
  grep -q "\`$dir/\`" docs/architecture.md || missing="$missing $dir"
  case $dir in
    */*) ;;
    tests | bench | fuzz) grep -q "\`$dir/\`" README.md || unlisted="$unlisted $dir" ;;
    *) grep -q "^| \`$dir/\` |" README.md || unlisted="$unlisted $dir" ;;
  esac
done
[ -z "$missing" ] || echo "docs/architecture.md does not map:$missing"
[ -z "$unlisted" ] || echo "README's folder table does not name:$unlisted"
[ -z "$missing$unlisted" ] || exit 1
echo "docs/architecture.md maps every source folder, README names each"
