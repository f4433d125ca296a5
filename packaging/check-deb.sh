#!/bin/sh
# Builds the Debian package the way Debian does (dpkg-buildpackage -us -uc -b,
# the whole test suite run by dh_auto_test) from a copy of the source tree,
# runs lintian on it, failing on any error or warning, checks its metadata,
# contents and hardening, unpacks it and runs each packaged program on the
# sample nodelist, comparing it with the program of the package's own build.
#
#   packaging/check-deb.sh [OUT_DIR]      (default: build-deb)
#
# Everything, the packages included, goes to OUT_DIR (emptied first):
# dpkg-buildpackage writes its results beside the tree it builds.
set -eu

source_dir=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$source_dir/build-deb}
rm -rf "$out"
mkdir -p "$out"
out=$(cd "$out" && pwd)

fail() {
  echo "check-deb: $*" >&2
  exit 1
}

# The tree as it stands, committed or not, without build directories or
# anything else git ignores (outside a git checkout: without build*/).
tree=$out/nodelist-tools
mkdir "$tree"
if git -C "$source_dir" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  (cd "$source_dir" && git ls-files -z --cached --others --exclude-standard |
    xargs -0 -I{} sh -c 'test -e "$1" && printf "%s\0" "$1"' - {} |
    tar --null -T - -cf -) | tar -xf - -C "$tree"
else
  (cd "$source_dir" && tar --exclude='./build*' --exclude=./.git -cf - .) | tar -xf - -C "$tree"
fi

echo "check-deb: dpkg-buildpackage -us -uc -b (log: $out/build.log)"
(cd "$tree" && dpkg-buildpackage -us -uc -b -J"${NL_DEB_JOBS:-8}") >"$out/build.log" 2>&1 ||
  { tail -n 60 "$out/build.log" >&2; fail "dpkg-buildpackage failed"; }

version=$(cd "$tree" && dpkg-parsechangelog -S Version)
arch=$(dpkg --print-architecture)
changes=$out/nodelist-tools_${version}_$arch.changes
deb=$out/nodelist-tools_${version}_$arch.deb
[ -f "$changes" ] && [ -f "$deb" ] || fail "expected $changes and $deb; found: $(ls "$out")"
echo "check-deb: built $(basename "$deb")"

echo "check-deb: lintian --fail-on error,warning"
lintian --fail-on error,warning --display-info "$changes" || fail "lintian reports errors or warnings"

dpkg-deb -I "$deb"
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = nodelist-tools ] || fail "Package is '$(field Package)'"
[ "$(field Section)" = utils ] || fail "Section is '$(field Section)'"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture is '$(field Architecture)'"
field Depends | grep -q 'libc6' || fail "Depends '$(field Depends)' does not name libc6"

# The contents: each program, its manual page, the copyright file, and no
# other program.
tools="KRUNE SELDE VARPO MENDO TROVO"
dpkg-deb -c "$deb" | awk '{print $NF}' >"$out/contents"
expected_bin=$(for tool in $tools; do echo "./usr/bin/$tool"; done | sort)
actual_bin=$(grep '^\./usr/bin/.' "$out/contents" | sort)
[ "$actual_bin" = "$expected_bin" ] || fail "usr/bin holds: $actual_bin"
grep -qx './usr/share/doc/nodelist-tools/copyright' "$out/contents" || fail "no copyright file"

dpkg-deb -x "$deb" "$out/root"
cmp -s "$source_dir/debian/copyright" "$out/root/usr/share/doc/nodelist-tools/copyright" ||
  fail "the packaged copyright file is not debian/copyright"

sample=$source_dir/sample
nodelist=$(ls "$sample"/nodelist.[0-9]* | sort | tail -n 1)
zone=$(sed -n 's/^Zone,\([^,]*\).*/\1/p' "$nodelist" | head -n 1)
mkdir "$out/run"
# Every compile of the package's build is fortified (level 2, Debian 12's):
# the checked forms of the C library's copies wherever the compiler knows the
# size of the buffer copied into. lintian, which counts only the checked
# reads, notes hardening-no-fortify-functions, as debian/rules explains.
flags_files=$(find "$tree" -path "$tree/debian" -prune -o -name flags.make -print)
[ -n "$flags_files" ] || fail "no compile flags found in the package's build tree"
for flags in $flags_files; do
  grep -q -- '-D_FORTIFY_SOURCE=2' "$flags" || fail "not compiled with _FORTIFY_SOURCE=2: $flags"
done

for tool in $tools; do
  grep -qx "./usr/share/man/man1/$tool.1.gz" "$out/contents" || fail "no manual page for $tool"
  packaged=$out/root/usr/bin/$tool
  built=$(find "$tree" -path "$tree/debian" -prune -o -type f -name "$tool" -perm -u+x -print | head -n 1)
  [ -n "$built" ] || fail "$tool not found in the package's build tree"

  # A stripped, dynamically linked PIE, hardened: full RELRO (bind-now too)
  # and the stack protector; _FORTIFY_SOURCE is checked on the compiles
  # above, since whether a program keeps a checked call depends on where the
  # compiler can tell a buffer's size.
  description=$(file -b "$packaged")
  case $description in
    *"pie executable"*"dynamically linked"*", stripped"*) ;;
    *) fail "$tool is not a stripped, dynamically linked PIE: $description" ;;
  esac
  readelf -lW "$packaged" | grep -q 'GNU_RELRO' || fail "$tool has no RELRO segment"
  readelf -dW "$packaged" | grep -Eq 'BIND_NOW|FLAGS.*NOW' || fail "$tool is not linked with bind-now"
  readelf -sW --dyn-syms "$packaged" >"$out/symbols"
  grep -q '__stack_chk_fail' "$out/symbols" || fail "$tool has no stack protector"

  for which in built packaged; do
    eval program=\$$which
    case $tool in
      KRUNE) set -- env NL="$sample" "$program" "+$zone:" ;;
      VARPO) set -- env NL="$sample" "$program" ;;
      TROVO) set -- env NL="$sample" "$program" "$zone:*/*" ;;
      SELDE) set -- env -u NL "$program" -All ;;
    esac
    input=/dev/null
    [ "$tool" = SELDE ] && input=$nodelist
    status=0
    (cd "$out/run" && "$@" <"$input" >"$out/$which.out" 2>"$out/$which.err") || status=$?
    echo "$status" >"$out/$which.status"
  done
  [ "$(cat "$out/built.status")" = 0 ] || fail "$tool of the build tree: status $(cat "$out/built.status")"
  cmp -s "$out/built.status" "$out/packaged.status" ||
    fail "$tool packaged: status $(cat "$out/packaged.status")"
  cmp -s "$out/built.out" "$out/packaged.out" || fail "$tool packaged: standard output differs"
  cmp -s "$out/built.err" "$out/packaged.err" || fail "$tool packaged: standard error differs"
  [ -s "$out/packaged.out" ] || fail "$tool packaged: nothing on standard output"
  echo "check-deb: $tool from the package runs as built ($description)"
done
echo "check-deb: $(basename "$deb") passed"
