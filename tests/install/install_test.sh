#!/usr/bin/env bash
# install_test.sh BUILD_DIR SOURCE_DIR
# cmake --install into a temporary DESTDIR with prefix /usr, then: the files a
# desktop expects are there and valid, and the installed vardel-cli and vardel run
# from the installed tree (the converter library and the module tables are found
# next to the real executable behind the bin/ links).
set -euo pipefail
build=$1
source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "install test: $*" >&2; exit 1; }

DESTDIR="$work/root" cmake --install "$build" --prefix /usr >"$work/install.log" 2>&1 \
  || { cat "$work/install.log" >&2; fail "cmake --install failed"; }
usr="$work/root/usr"
id=org.vardel.Vardel

for f in bin/vardel bin/vardel-cli lib/vardel/vardel lib/vardel/vardel-cli lib/vardel/librcpcv.so \
  lib/vardel/SysExLibrary.VPG lib/vardel/translations/vardel_en.qm lib/vardel/manual/en/index.html lib/vardel/manual/ja/index.html lib/vardel/vardel.ini lib/vardel/vardel.mtb lib/vardel/gm_inst.txt \
  share/applications/$id.desktop share/icons/hicolor/scalable/apps/$id.svg share/mime/packages/$id.xml \
  share/metainfo/$id.metainfo.xml share/man/man1/vardel.1 share/man/man1/vardel-cli.1; do
  [ -e "$usr/$f" ] || fail "$f is not installed"
done
for f in bin/vardel bin/vardel-cli; do
  [ -L "$usr/$f" ] || fail "$f is not a link into the program directory"
  [ "$(readlink "$usr/$f")" = "../lib/vardel/$(basename "$f")" ] || fail "$f links to $(readlink "$usr/$f")"
done
# The plug-in trust rule: the program directory is writable by its owner only.
perm=$(stat -c %a "$usr/lib/vardel")
[ $((8#$perm & 8#022)) -eq 0 ] || fail "lib/vardel has mode $perm"

desktop-file-validate "$usr/share/applications/$id.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$usr/share/metainfo/$id.metainfo.xml" >"$work/appstream.log" 2>&1 \
  || { cat "$work/appstream.log" >&2; fail "appstreamcli validate"; }
xmllint --noout "$usr/share/icons/hicolor/scalable/apps/$id.svg" || fail "the icon is not well-formed"
XDG_DATA_DIRS="$usr/share" XDG_DATA_HOME="$work/home/.local/share" update-mime-database "$usr/share/mime" 2>"$work/mime.log" || { cat "$work/mime.log" >&2; fail "update-mime-database"; }
[ ! -s "$work/mime.log" ] || { cat "$work/mime.log" >&2; fail "update-mime-database complained"; }
grep -q 'application/x-vardel-song:\*\.vdl' "$usr/share/mime/globs" || fail "no glob for .vdl songs"
for page in vardel vardel-cli; do
  if man -l "$usr/share/man/man1/$page.1" 2>&1 >/dev/null | grep .; then fail "man reports problems in $page.1"; fi
done

# Through the bin/ link, a Recomposer song converts only when librcpcv.so is found
# in the installed program directory.
cli="$usr/bin/vardel-cli"
"$cli" convert "$source/tests/rcpcv/samples/sample-v2.rcp" "$work/song.vdl" || fail "installed convert of .rcp"
"$cli" convert "$work/song.vdl" "$work/song.mid" || fail "installed convert to .mid"
"$cli" info "$work/song.mid" >"$work/info.txt" || fail "installed info"
grep -q . "$work/info.txt" || fail "installed info printed nothing"

env -u DISPLAY -u WAYLAND_DISPLAY HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" \
  "$usr/bin/vardel" --screenshot "$work/shot.png" --language en "$work/song.vdl" 2>"$work/vardel.log" \
  || { cat "$work/vardel.log" >&2; fail "installed vardel --screenshot"; }
! grep -q "translation in" "$work/vardel.log" || { cat "$work/vardel.log" >&2; fail "the installed English translation was not found"; }
[ "$(head -c 8 "$work/shot.png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "no PNG written"
echo "install test: installed tree under $usr works"
