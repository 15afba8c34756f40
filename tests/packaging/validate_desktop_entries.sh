#!/usr/bin/env bash
# Every menu entry passes desktop-file-validate, names its program in English
# and Chinese, sits under Education;Languages; and has its icon drawn; its
# AppStream metainfo passes appstreamcli validate --pedantic (which follows
# its links where the network allows) and launches the entry.
#   validate_desktop_entries.sh PACKAGING_DIR   (DESKTOP_FILE_VALIDATE,
#   APPSTREAMCLI: the tools)
set -euo pipefail
validate=${DESKTOP_FILE_VALIDATE:-}
if [ -z "$validate" ] || [ ! -x "$validate" ]; then
  echo "desktop-file-validate not found (Debian desktop-file-utils: scripts/install-deps)"
  exit 1
fi
entries=("$1"/desktop/*.desktop)
[ -f "${entries[0]}" ] || { echo "no desktop entries in $1/desktop"; exit 1; }
icons=$1/icons
status=0
for entry in "${entries[@]}"; do
  name=$(basename "$entry" .desktop)
  if ! report=$("$validate" "$entry" 2>&1); then
    echo "$entry: $report"
    status=1
  fi
  grep -qxE "Exec=$name( %f)?" "$entry" || { echo "$entry: no line Exec=$name"; status=1; }
  for line in "Icon=$name" "Categories=Education;Languages;" "Type=Application"; do
    grep -qxF "$line" "$entry" || { echo "$entry: no line $line"; status=1; }
  done
  for key in 'Name' 'Name\[zh_CN\]' 'Comment' 'Comment\[zh_CN\]'; do
    grep -qE "^$key=.+" "$entry" || { echo "$entry: no $key"; status=1; }
  done
  [ -f "$icons/$name.svg" ] || { echo "$entry: no icon packaging/icons/$name.svg"; status=1; }
  info=$1/metainfo/$name.metainfo.xml
  if [ ! -f "$info" ]; then
    echo "$entry: no packaging/metainfo/$name.metainfo.xml"
    status=1
    continue
  fi
  if [ -n "${APPSTREAMCLI:-}" ] && ! report=$("$APPSTREAMCLI" validate --pedantic "$info" 2>&1); then
    echo "$info: $report"
    status=1
  fi
  grep -qF "<launchable type=\"desktop-id\">$name.desktop</launchable>" "$info" ||
    { echo "$info: does not launch $name.desktop"; status=1; }
done
exit $status
