#!/usr/bin/env bash
# package_test.sh BUILD_DIR
# Builds the Debian package with CPack and checks that it installs the program
# directory, the links and the desktop files under /usr.
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "package test: $*" >&2; exit 1; }

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work" >"$work/cpack.log" 2>&1 \
  || { cat "$work/cpack.log" >&2; fail "cpack failed"; }
deb=$(ls "$work"/*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || fail "no .deb written"
dpkg-deb --field "$deb" Package | grep -qx vardel || fail "package name"
dpkg-deb --field "$deb" Depends | grep -q libqt6widgets6 || fail "Depends lacks the Qt libraries"
dpkg-deb --contents "$deb" >"$work/contents.txt"
for f in ./usr/lib/vardel/vardel ./usr/lib/vardel/librcpcv.so ./usr/lib/vardel/SysExLibrary.VPG \
  ./usr/lib/vardel/vardel.mtb ./usr/share/applications/org.vardel.Vardel.desktop \
  "./usr/bin/vardel -> ../lib/vardel/vardel" "./usr/bin/vardel-cli -> ../lib/vardel/vardel-cli"; do
  grep -qF " $f" "$work/contents.txt" || fail "the package lacks $f"
done
echo "package test: $(basename "$deb") holds the program"
