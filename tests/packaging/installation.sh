# Checks shared by the install and package tests; sourced.
# check_installation PREFIX VERSION [PROGRAM...]: every program (default: all of
# PREFIX/bin) answers --version and --help without a display, a window program
# started without one says so in one line and exits 1, the 52 letters and the
# demo files are in share/lexiphon, each program's menu entry has its icons,
# the MIME database takes *.gds as a Lexiphon word list, and every program has
# its gzipped manual page with the usual sections, which reads at 80 columns.
check_installation() {
  local prefix=$1 version=$2 program name out entry
  shift 2
  local programs=("$@")
  [ $# -gt 0 ] || programs=("$prefix"/bin/*)
  [ ${#programs[@]} -ge 5 ] || fail "only ${#programs[@]} programs: ${programs[*]}"
  for program in "${programs[@]}"; do
    name=$(basename "$program")
    out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 30 "$program" --version) ||
      fail "$name --version exited with $?"
    [ "$out" = "$name $version" ] || fail "$name --version printed \"$out\""
    out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 30 "$program" --help) ||
      fail "$name --help exited with $?"
    [[ $out == Usage:\ $name* ]] || fail "$name --help printed \"${out:0:200}\""
    if [ "$name" != lexiphon-cli ]; then
      local status=0
      out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 30 "$program" 2>&1) ||
        status=$?
      [ $status -eq 1 ] && [ "$(printf '%s\n' "$out" | wc -l)" -eq 1 ] &&
        [[ $out == "$name: no display"* ]] ||
        fail "$name without a display exited with $status: \"${out:0:300}\""
    fi
  done
  local letters
  letters=$(find "$prefix/share/lexiphon/letter" -name '[a-z][12].wav' | wc -l)
  [ "$letters" -eq 52 ] || fail "$letters letters in share/lexiphon/letter, not 52"
  for name in words.txt MemAid.db; do
    [ -s "$prefix/share/lexiphon/demo/$name" ] || fail "no share/lexiphon/demo/$name"
  done
  for program in "${programs[@]}"; do
    name=$(basename "$program")
    [ -f "$prefix/share/applications/$name.desktop" ] || continue
    [ -f "$prefix/share/icons/hicolor/scalable/apps/$name.svg" ] || fail "no SVG icon for $name"
    for size in 16 32 48 256; do
      [ -f "$prefix/share/icons/hicolor/${size}x$size/apps/$name.png" ] ||
        fail "no ${size}px icon for $name"
    done
  done
  if [ $# -eq 0 ]; then
    # A prefix of its own: each of its menu entries starts a program there.
    for entry in "$prefix"/share/applications/*.desktop; do
      name=$(basename "$entry" .desktop)
      [ -x "$prefix/bin/$name" ] || fail "$entry starts $name, which is not installed"
    done
  fi
  [ -f "$prefix/share/applications/lexiphon.desktop" ] || fail "no menu entry for lexiphon"
  # The file type of GDS word lists, as the desktop's MIME database takes it.
  [ -f "$prefix/share/mime/packages/lexiphon.xml" ] || fail "no MIME type for word lists"
  if command -v update-mime-database >/dev/null; then
    local mime
    mime=$(mktemp -d)
    mkdir -p "$mime/mime/packages"
    cp "$prefix/share/mime/packages/lexiphon.xml" "$mime/mime/packages/"
    update-mime-database "$mime/mime" || fail "update-mime-database refused lexiphon.xml"
    grep -q '^application/x-lexiphon-gds:\*\.gds$' "$mime/mime/globs" ||
      fail "*.gds is not a Lexiphon word list to the MIME database"
    rm -rf "$mime"
  fi
  local page width
  for program in "${programs[@]}"; do
    name=$(basename "$program")
    page="$prefix/share/man/man1/$name.1.gz"
    zcat "$page" | grep -q "^\.TH ${name^^} \"1\"" || fail "no manual page of $name"
    for section in NAME SYNOPSIS DESCRIPTION OPTIONS '"EXIT STATUS"' ENVIRONMENT FILES EXAMPLES; do
      zcat "$page" | grep -qxF ".SH $section" || fail "the manual page of $name has no $section"
    done
    if command -v man >/dev/null; then
      width=$(MANWIDTH=80 man -l "$page" 2>/dev/null | LC_ALL=C.UTF-8 wc -L)
      [ "$width" -le 80 ] || fail "the manual page of $name is $width columns wide at 80"
    fi
  done
}

fail() {
  echo "FAILED: $*" >&2
  exit 1
}
