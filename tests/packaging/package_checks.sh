#!/usr/bin/env bash
# The Debian package that scripts/package made in BUILD_DIR, as Debian's tools
# see it: every program has each hardening feature (hardening-check), its
# debug symbols are in the -dbgsym package, and lintian -I --pedantic finds no
# error, no warning and nothing about hardening or dependencies; the tags it
# still gives are listed.
#   package_checks.sh BUILD_DIR VERSION
set -euo pipefail
dir=$1 version=$2
fail() {
  echo "FAILED: $*" >&2
  exit 1
}
arch=$(dpkg --print-architecture)
deb=$dir/lexiphon_${version}_$arch.deb
dbgsym=$dir/lexiphon-dbgsym_${version}_$arch.deb
[ -f "$deb" ] || fail "no $deb (scripts/package makes it)"
[ -f "$dbgsym" ] || fail "no $dbgsym"
work=$(mktemp -d "${TMPDIR:-/tmp}/lexiphon-package.XXXXXX")
trap 'rm -rf "$work"' EXIT
dpkg-deb -x "$deb" "$work/root"
programs=("$work"/root/usr/bin/*)
[ ${#programs[@]} -eq 5 ] || fail "not five programs in the package: ${programs[*]##*/}"

for program in "${programs[@]}"; do
  name=${program##*/}
  report=$(hardening-check "$program") || true
  for feature in 'Position Independent Executable' 'Stack protected' \
    'Fortify Source functions' 'Read-only relocations' 'Immediate binding'; do
    grep -q "^ $feature: yes" <<<"$report" || fail "$name: $(grep "$feature" <<<"$report")"
  done
  # The debug symbols of the program are found by its build id.
  id=$(readelf -n "$program" | sed -n 's/^ *Build ID: //p')
  dpkg-deb -c "$dbgsym" | grep -q "/usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug$" ||
    fail "$name: no debug symbols for build id $id in ${dbgsym##*/}"
done

report=$(lintian -I --pedantic --allow-root "$deb" 2>&1) || true
if bad=$(grep -E '^[EW]: |hardening|depend|shlib' <<<"$report"); then
  fail "lintian: $bad"
fi
echo "hardening-check: all yes for ${programs[*]##*/}"
echo "lintian -I --pedantic:"
echo "${report:-  (no tags)}"
