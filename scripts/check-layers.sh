#!/usr/bin/env bash
# Fails when a file includes a header from a layer above its own.
# Layers, lowest first: platform < core < net, ui < battle < screens < app.
set -u
cd "$(dirname "$0")/.."
status=0
check() {  # folder, then the folders it must not include
  local dir=$1; shift
  local pattern
  pattern=$(printf '%s|' "$@"); pattern=${pattern%|}
  local hits
  hits=$(grep -rnE "#include \"($pattern)/" "$dir" --include='*.h' --include='*.cpp' 2>/dev/null)
  if [ -n "$hits" ]; then
    echo "$dir must not include ($pattern):"
    echo "$hits"
    status=1
  fi
}
check platform core net ui battle screens app
check core net ui battle screens app
check net ui battle screens app
check ui net battle screens app
check battle screens app
check screens app
# A battle draws only from its own seeded generators, so the process-wide one is off limits.
hits=$(grep -rn 'Rand48::global' battle --include='*.h' --include='*.cpp' 2>/dev/null)
if [ -n "$hits" ]; then
  echo "battle must not use Rand48::global (use the battlefield's battleRandom or lookRandom):"
  echo "$hits"
  status=1
fi
exit $status
