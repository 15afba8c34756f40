#!/usr/bin/env bash
# The Debian package, unpacked into a scratch root: its Depends covers every
# library the programs link, every package it names is installed here, and lexiphon-cli
# imports and generates from there with a fresh user (no LEXIPHON_HOME: the
# letters come from the package, the words go to the XDG data folder).
#   package_test.sh PACKAGE_DIR VERSION
set -euo pipefail
dir=$1 version=$2
. "$(dirname "$0")/installation.sh"
debs=("$dir"/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "not one package in $dir: ${debs[*]}"
deb=${debs[0]}
work=$(mktemp -d "${TMPDIR:-/tmp}/lexiphon-package.XXXXXX")
trap 'rm -rf "$work"' EXIT
root=$work/root
dpkg-deb -x "$deb" "$root"
check_installation "$root/usr" "$version"

# Package names out of a Depends-like field, without versions.
names() { tr ',|' '\n\n' | sed -E 's/\(.*\)//; s/[[:space:]]//g' | grep -v '^$' | sort -u; }
declared=$(dpkg-deb -f "$deb" Depends | names)
mkdir -p "$work/shlibs/debian" && touch "$work/shlibs/debian/control"
linked=$(cd "$work/shlibs" && dpkg-shlibdeps -O "$root"/usr/bin/* 2>/dev/null |
  sed 's/^shlibs:Depends=//' | names)
missing=$(comm -13 <(echo "$declared") <(echo "$linked"))
[ -z "$missing" ] || fail "Depends lacks what the programs link: $missing"
for pkg in $declared $(dpkg-deb -f "$deb" Recommends Suggests | sed 's/^[A-Za-z]*: //' | names); do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' ||
    fail "$pkg, named by the package, is no Debian package installed here"
done

# lintian finds no error in the package (its warnings are allowed).
if command -v lintian >/dev/null; then
  report=$(lintian --allow-root "$deb" 2>&1) || true
  if grep -q '^E: ' <<<"$report"; then
    fail "lintian: $(grep '^E: ' <<<"$report")"
  fi
fi

export HOME=$work/home XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config
export LEXIPHON_REGISTRY=$work/registry.ini
unset LEXIPHON_HOME
mkdir -p "$HOME"
cli=$root/usr/bin/lexiphon-cli
printf 'apple=苹果\nriver=河流\n' >"$work/words.txt"
"$cli" import "$work/words.txt" >/dev/null
"$cli" generate --output "$work/out" >/dev/null
[ -f "$XDG_DATA_HOME/lexiphon/word.db" ] || fail "the words are not in \$XDG_DATA_HOME/lexiphon"
mp3=("$work"/out/*.mp3)
[ ${#mp3[@]} -eq 1 ] && [ -s "${mp3[0]}" ] || fail "no MP3 written: ${mp3[*]}"
grep -q 'river' "${mp3[0]%.mp3}.lrc" || fail "the LRC file lacks the words"
echo "$(basename "$deb"): unpacked, checked and generated ${mp3[0]##*/}"
