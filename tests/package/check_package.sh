#!/usr/bin/env bash
# Makes the .deb of the build in BUILD_DIR, unpacks it under SCRATCH/root and checks what
# a user of the package relies on: the unpacked screenctl draws text with the unpacked
# font files byte for byte as the build's screenctl does, finds them by itself, and the
# manual pages, changelog, copyright, menu entry, metainfo and completion are in place.
#   check_package.sh BUILD_DIR SCRATCH
set -euo pipefail
build=$1
scratch=$2
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

rm -rf "$scratch"
mkdir -p "$scratch"
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/cpack" >"$scratch/cpack.log" ||
  { cat "$scratch/cpack.log"; fail "cpack did not make the package"; }
debs=("$scratch"/cpack/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected one .deb, found: ${debs[*]}"
deb=${debs[0]}
ln -sf "$deb" "$scratch/screensetup.deb"

root=$scratch/root
dpkg-deb -x "$deb" "$root"
dpkg-deb -f "$deb" Maintainer | grep -q '^screensetup developers <maintainers@' ||
  fail "maintainer: $(dpkg-deb -f "$deb" Maintainer)"
[ -n "$(dpkg-deb -f "$deb" Depends)" ] || fail "the package declares no dependencies"

for file in usr/bin/screensetup usr/bin/screenctl usr/bin/virtual-screen \
  usr/share/man/man1/screensetup.1.gz usr/share/man/man1/screenctl.1.gz \
  usr/share/man/man1/virtual-screen.1.gz usr/share/doc/screensetup/copyright \
  usr/share/doc/screensetup/changelog.gz usr/share/applications/screensetup.desktop \
  usr/share/metainfo/screensetup.metainfo.xml usr/share/pixmaps/screensetup.xpm \
  usr/share/bash-completion/completions/screenctl; do
  [ -f "$root/$file" ] || fail "not in the package: /$file"
done

# Manual pages are whole gzip streams that name each program's options.
for page in screensetup screenctl virtual-screen; do
  text=$(gzip -dc "$root/usr/share/man/man1/$page.1.gz") || fail "$page.1.gz is not gzip"
  grep -q '^\.TH ' <<<"$text" || fail "$page.1 has no title line"
done
gzip -dc "$root/usr/share/man/man1/screenctl.1.gz" | grep -q 'rfc2217' ||
  fail "screenctl.1 does not describe network port names"

# Stripped: no symbol table and no debugging sections left in the programs.
for program in screensetup screenctl virtual-screen; do
  if readelf -S "$root/usr/bin/$program" | grep -qE '\.(symtab|debug_info)'; then
    fail "/usr/bin/$program is not stripped"
  fi
done

# The unpacked screenctl and fonts against the build's, Latin and CJK.
for text in Hi 'Hi 中文'; do
  expected=$("$build/tools/screenctl/screenctl" frame text --text "$text" --fonts "$build/fonts")
  unpacked=$("$root/usr/bin/screenctl" frame text --text "$text" \
    --fonts "$root/usr/share/screensetup/fonts")
  [ "$unpacked" = "$expected" ] || fail "\"$text\": unpacked $unpacked, build $expected"
  # From a folder without font files it must find the packaged set by itself.
  found=$(cd / && "$root/usr/bin/screenctl" frame text --text "$text")
  [ "$found" = "$expected" ] || fail "\"$text\" without --fonts: $found, build $expected"
done

# apt resolves the package's dependencies on this machine (a simulation: nothing changes).
if command -v apt-get >/dev/null; then
  apt-get -s -q -o Debug::NoLocking=1 install "$deb" >"$scratch/apt.log" 2>&1 ||
    { cat "$scratch/apt.log"; fail "apt cannot install the package"; }
  grep -q '^Inst screensetup' "$scratch/apt.log" ||
    { cat "$scratch/apt.log"; fail "apt would not install the package"; }
fi
echo "package: $(basename "$deb"), $(du -k "$deb" | cut -f1) KiB"
