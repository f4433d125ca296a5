#!/bin/sh
# Builds the Debian package from a configured and built tree, checks its
# metadata and contents, unpacks it and runs each packaged program on the
# sample nodelist, comparing it with the build tree's program.
#
#   packaging/check-deb.sh BUILD_DIR
set -eu

build=$(cd "${1:?usage: check-deb.sh BUILD_DIR}" && pwd)
source_dir=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "check-deb: $*" >&2
  exit 1
}

sample=$source_dir/sample
nodelist=$(ls "$sample"/nodelist.[0-9]* | sort | tail -n 1)
zone=$(sed -n 's/^Zone,\([^,]*\).*/\1/p' "$nodelist" | head -n 1)

tools=$build/installed_tools.txt
[ -s "$tools" ] || fail "$tools is missing: configure and build first"

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; fail "cpack failed"; }
set -- "$work"/out/*.deb
[ $# -eq 1 ] && [ -f "$1" ] || fail "expected one package, found: $*"
deb=$1
echo "check-deb: built $(basename "$deb")"
dpkg-deb -I "$deb"

field() { dpkg-deb -f "$deb" "$1"; }
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$build/CMakeCache.txt")
[ "$(field Package)" = nodelist-tools ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)', expected '$version'"
[ "$(field Section)" = utils ] || fail "Section is '$(field Section)'"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture is '$(field Architecture)'"
field Maintainer | grep -q '<.*@.*>' || fail "Maintainer '$(field Maintainer)' has no address"
[ -n "$(field Description)" ] || fail "no Description"

# The contents: each program and its manual page, and no other program.
dpkg-deb -c "$deb" | awk '{print $NF}' >"$work/contents"
expected_bin=$(awk '{print "./usr/bin/" $1}' "$tools" | sort)
actual_bin=$(grep '^\./usr/bin/.' "$work/contents" | sort)
[ "$actual_bin" = "$expected_bin" ] || fail "usr/bin holds: $actual_bin"

dpkg-deb -x "$deb" "$work/root"
mkdir "$work/run"
while read -r tool built; do
  grep -qx "./usr/share/man/man1/$tool.1" "$work/contents" || fail "no manual page for $tool"
  packaged=$work/root/usr/bin/$tool
  file "$packaged" | grep -q ', stripped' || fail "$tool is not stripped"
  # A statically linked program needs no library; a dynamic one needs libc6.
  if file "$packaged" | grep -q 'dynamically linked'; then
    field Depends | grep -q 'libc6' || fail "Depends '$(field Depends)' does not name libc6"
  fi
  for which in built packaged; do
    eval program=\$$which
    case $tool in
      KRUNE) set -- env NL="$sample" "$program" "+$zone:" ;;
      VARPO) set -- env NL="$sample" "$program" ;;
      SELDE) set -- env -u NL "$program" -All ;;
      *) fail "no way to run $tool" ;;
    esac
    input=/dev/null
    [ "$tool" = SELDE ] && input=$nodelist
    status=0
    (cd "$work/run" && "$@" <"$input" >"$work/$which.out" 2>"$work/$which.err") || status=$?
    echo "$status" >"$work/$which.status"
  done
  [ "$(cat "$work/built.status")" = 0 ] || fail "$tool of the build tree: status $(cat "$work/built.status")"
  cmp -s "$work/built.status" "$work/packaged.status" ||
    fail "$tool packaged: status $(cat "$work/packaged.status")"
  cmp -s "$work/built.out" "$work/packaged.out" || fail "$tool packaged: standard output differs"
  cmp -s "$work/built.err" "$work/packaged.err" || fail "$tool packaged: standard error differs"
  [ -s "$work/packaged.out" ] || fail "$tool packaged: nothing on standard output"
  echo "check-deb: $tool from the package runs as built"
done <"$tools"
echo "check-deb: $(basename "$deb") passed"
