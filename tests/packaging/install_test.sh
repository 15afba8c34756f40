#!/usr/bin/env bash
# `cmake --install` into a scratch prefix gives a working installation.
#   install_test.sh CMAKE BUILD_DIR VERSION
set -euo pipefail
cmake=$1 build=$2 version=$3
. "$(dirname "$0")/installation.sh"
prefix=$(mktemp -d "${TMPDIR:-/tmp}/lexiphon-install.XXXXXX")
trap 'rm -rf "$prefix"' EXIT
"$cmake" --install "$build" --prefix "$prefix" >/dev/null
check_installation "$prefix" "$version"
echo "installed and checked in $prefix"
