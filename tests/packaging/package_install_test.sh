#!/usr/bin/env bash
# The Debian package that scripts/package made in BUILD_DIR, installed into the
# system as a user installs it (apt): every program answers without a display,
# the desktop learns the word-list file type, a fresh user imports the demo
# list and generates; then the package is purged and nothing of it is left.
# Needs root, and a system without lexiphon installed (exit 77: skipped).
#   package_install_test.sh BUILD_DIR VERSION
set -euo pipefail
dir=$1 version=$2
. "$(dirname "$0")/installation.sh"
deb=$dir/lexiphon_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || fail "no $deb (scripts/package makes it)"
if [ "$(id -u)" -ne 0 ]; then
  echo "skipped: installing a package needs root"
  exit 77
fi
installed() { dpkg-query -W -f='${db:Status-Status}' lexiphon 2>/dev/null | grep -qx installed; }
if installed; then
  echo "skipped: lexiphon is installed on this system, and stays as it is"
  exit 77
fi
apt_get() {
  DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 -y -qq "$@" >/dev/null
}
mime_globs=/usr/share/mime/globs2
grep -q lexiphon "$mime_globs" && fail "$mime_globs names lexiphon before the install"

work=$(mktemp -d "${TMPDIR:-/tmp}/lexiphon-installed.XXXXXX")
cleanup() {
  if installed; then apt_get purge lexiphon || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
apt_get install --no-install-recommends "$deb"
installed || fail "apt did not install $deb"
dpkg -L lexiphon >"$work/paths"
mapfile -t programs < <(grep '^/usr/bin/' "$work/paths")
check_installation /usr "$version" "${programs[@]}"
grep -q '^[0-9]*:application/x-lexiphon-gds:\*\.gds$' "$mime_globs" ||
  fail "the desktop's MIME database does not take *.gds as a Lexiphon word list"

# A fresh user: a new home, nothing set but what a login gives.
home=$work/home
mkdir -p "$home"
as_user() { env -i HOME="$home" PATH=/usr/bin:/bin LANG=C.UTF-8 "$@"; }
as_user lexiphon-cli import /usr/share/lexiphon/demo/words.txt >"$work/import.out" ||
  fail "import: $(cat "$work/import.out")"
as_user lexiphon-cli set MergeNum 10 >/dev/null
as_user lexiphon-cli generate >"$work/generate.out" || fail "generate: $(cat "$work/generate.out")"
[ -f "$home/.local/share/lexiphon/word.db" ] || fail "the words are not in ~/.local/share/lexiphon"
mp3s=("$home"/Music/Lexiphon/*.mp3)
[ ${#mp3s[@]} -eq 4 ] || fail "not four MP3 files of 33 words in ~/Music/Lexiphon: ${mp3s[*]}"
for mp3 in "${mp3s[@]}"; do
  [ -s "$mp3" ] && [ -s "${mp3%.mp3}.lrc" ] || fail "${mp3##*/} or its LRC file is empty or missing"
done
cache=$home/.cache/lexiphon
[ -z "$(ls -A "$cache" 2>/dev/null)" ] || fail "work files left in $cache: $(ls "$cache")"

apt_get purge lexiphon
! installed || fail "lexiphon is still installed after apt-get purge"
dpkg -s lexiphon >/dev/null 2>&1 && fail "dpkg -s still knows lexiphon"
while IFS= read -r path; do
  # Folders shared with other packages stay; the package's own go.
  if [[ -e $path || -L $path ]] && { [ ! -d "$path" ] || [[ $path == *lexiphon* ]]; }; then
    fail "$path is left after the purge"
  fi
done <"$work/paths"
grep -q lexiphon "$mime_globs" && fail "$mime_globs still names lexiphon after the purge"
echo "installed, ran ${#programs[@]} programs, generated ${#mp3s[@]} MP3 files, purged: nothing left"
