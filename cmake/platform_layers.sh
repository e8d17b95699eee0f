#!/usr/bin/env bash
# Checks that each part of the platform library calls only itself and the
# parts it builds on (platform/CMakeLists.txt): a call into a part above it
# is a back-reference, which the part must reach through the services that
# the higher part installs at the platform attach instead.
#
# The manifest has one line per part: "<part>|<parts it names>|<objects>",
# the names separated by commas, the objects by spaces.
set -euo pipefail
manifest=$1
nm=${NM:-nm}

symbols=$(mktemp)
trap 'rm -f "$symbols"' EXIT
while IFS='|' read -r part deps objects; do
  [ -n "$part" ] || continue
  echo "P $part $deps"
  # shellcheck disable=SC2086
  "$nm" -P -g $objects | awk -v part="$part" '
    $2 == "U" { print "U", part, $1 }
    $2 ~ /^[TDBR]$/ { print "D", part, $1 }'
done < "$manifest" > "$symbols"

awk '
  $1 == "P" { n = split($3, d, ","); for (i = 1; i <= n; ++i) if (d[i] != "") deps[$2, d[i]] = 1; parts[$2] = 1; next }
  $1 == "D" { owner[$3] = $2; next }
  $1 == "U" { used[++uses] = $2 " " $3; next }
  function builds_on(p, q,    r, yes) {
    if (p == q || deps[p, q]) return 1
    if ((p, q) in known) return known[p, q]
    yes = 0
    for (r in parts) if (deps[p, r] && builds_on(r, q)) { yes = 1; break }
    known[p, q] = yes
    return yes
  }
  END {
    bad = 0
    for (i = 1; i <= uses; ++i) {
      split(used[i], u, " ")
      q = owner[u[2]]
      if (q != "" && !builds_on(u[1], q)) {
        printf "platform part %s calls %s of part %s, which it does not build on\n", u[1], u[2], q
        bad = 1
      }
    }
    exit bad
  }' "$symbols" | c++filt
exit "${PIPESTATUS[0]}"
