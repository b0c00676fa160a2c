#!/usr/bin/env bash
# The Debian package as scripts/package.sh builds it (with lintian when it is
# installed), in a Release tree of its own under OUT: its name and fields,
# its files against those cmake --install puts there, the packaged kvedit
# run from a root unpacked with dpkg-deb -x. Then cmake --install of the
# tree under test, which is refused unless that tree is a Release build.
#   test_deb.sh OUT VERSION TREE BUILD_TYPE
set -euo pipefail
src=$(cd "$(dirname "$0")/../.." && pwd)
out=$1 version=$2 tree=$3 type=$4
mkdir -p "$out"
work=$(mktemp -d "$out/run.XXXXXX")
trap 'rm -rf "$work"' EXIT
export HOME=$work/home TMPDIR=$work/tmp
mkdir -p "$HOME" "$TMPDIR"
fail() {
  echo "FAIL: $*"
  exit 1
}
# The files (not the folders) under a root, one a line, sorted.
files() { (cd "$1" && find . ! -type d | sed 's|^\./||' | LC_ALL=C sort); }

"$src/scripts/package.sh" "$out/build-release" | tee "$work/package.log"
deb=$(tail -1 "$work/package.log")
arch=$(dpkg --print-architecture)
[ "$(basename "$deb")" = "kvedit_${version}_$arch.deb" ] ||
  fail "the package is $deb, not kvedit_${version}_$arch.deb"
for field in Package:kvedit Version:"$version" Architecture:"$arch"; do
  [ "$(dpkg-deb -f "$deb" "${field%%:*}")" = "${field#*:}" ] ||
    fail "${field%%:*} is not ${field#*:}"
done

root=$work/root
dpkg-deb -x "$deb" "$root"
files "$root" >"$work/packaged"
echo "--- the package's files:"
cat "$work/packaged"
# What cmake --install puts under the same prefix, with the man page
# compressed, and what Debian wants beside it: nothing more, nothing less.
cmake --install "$out/build-release" --prefix "$work/installed/usr" >/dev/null
{
  files "$work/installed" | sed 's|^\(usr/share/man/man1/.*\.1\)$|\1.gz|'
  printf '%s\n' usr/share/doc/kvedit/changelog.gz \
    usr/share/doc/kvedit/copyright usr/share/lintian/overrides/kvedit
} | LC_ALL=C sort >"$work/expected"
diff -u "$work/expected" "$work/packaged" ||
  fail "the package's files are not those cmake --install gives"
for f in usr/bin/kvedit usr/share/man/man1/kvedit.1.gz \
  usr/share/kvedit/kvedit.ctl usr/share/kvedit/examples/korvel.cfg; do
  grep -qx "$f" "$work/packaged" || fail "no $f in the package"
done

# The files are the tree's own, and every copy of the version agrees.
cmp "$root/usr/share/kvedit/kvedit.ctl" "$src/examples/kvedit.ctl" ||
  fail "the packaged kvedit.ctl is not examples/kvedit.ctl"
gzip -dc "$root/usr/share/man/man1/kvedit.1.gz" | cmp - "$src/man/kvedit.1" ||
  fail "the packaged man page is not man/kvedit.1"
shown=$("$root/usr/bin/kvedit" --version </dev/null)
[ "$shown" = "kvedit $version" ] ||
  fail "the packaged kvedit --version says \"$shown\", not \"kvedit $version\""
grep -q "^\.TH KVEDIT 1 .*\"kvedit $version\"" "$src/man/kvedit.1" ||
  fail "the man page's .TH line does not name kvedit $version"
# A static binary needs no shared library, so the package depends on none;
# a dynamic one must name its libraries.
depends=$(dpkg-deb -f "$deb" Depends)
if ldd "$root/usr/bin/kvedit" >/dev/null 2>&1; then
  [ -n "$depends" ] || fail "a dynamic kvedit and no Depends"
else
  [ -z "$depends" ] || fail "a static kvedit that depends on $depends"
fi

# The install rule refuses any tree but a Release one before it copies
# anything, and says how to install the Release build.
if [ "$type" != Release ]; then
  if cmake --install "$tree" --prefix "$work/refused" >"$work/refused.log" 2>&1; then
    fail "cmake --install of a $type tree went ahead"
  fi
  grep -q "scripts/install.sh" "$work/refused.log" ||
    fail "the refusal does not name scripts/install.sh: $(cat "$work/refused.log")"
  [ ! -e "$work/refused" ] || fail "the refused install copied: $(files "$work/refused")"
  KVEDIT_INSTALL_ANY_BUILD=1 cmake --install "$tree" --prefix "$work/anyway" \
    >/dev/null || fail "KVEDIT_INSTALL_ANY_BUILD=1 did not install the $type tree"
  [ -x "$work/anyway/bin/kvedit" ] || fail "KVEDIT_INSTALL_ANY_BUILD=1 gave no bin/kvedit"
fi
echo "ok"
