#!/bin/sh
# Builds the Debian package of a build folder, unpacks it into a temporary folder and checks it:
# every program answers --version from there, its manual page is there, and Polytint's desktop file,
# icon and help pages are there with a valid desktop file. Exit 77 (skipped) when a Debian tool it
# needs is missing.
#   package_test.sh CPACK BUILD_DIR VERSION PROGRAM...
set -u
cpack=$1 build_dir=$2 version=$3
shift 3
for tool in dpkg-deb dpkg-shlibdeps desktop-file-validate; do
  command -v "$tool" >/dev/null 2>&1 || { echo "$tool not installed"; exit 77; }
done
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; status=1; }
status=0

(cd "$build_dir" && "$cpack" -G DEB -B "$work/out") >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; exit 1; }
set -- "$@"
deb=$(ls "$work"/out/tarnex-tools_"$version"_*.deb 2>/dev/null)
[ -n "$deb" ] && [ -f "$deb" ] || { cat "$work/cpack.log"; echo "FAIL: no tarnex-tools_${version}_*.deb"; exit 1; }

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
echo "$depends" | grep -q 'libc6' || fail "Depends not computed from the shared libraries"

root=$work/root
dpkg-deb -x "$deb" "$root" || exit 1
for program in "$@"; do
  exe=$root/usr/bin/$program
  [ -x "$exe" ] || { fail "$program not in /usr/bin"; continue; }
  out=$(cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY "$exe" --version 2>&1)
  code=$?
  [ $code -eq 0 ] || fail "$program --version: exit code $code"
  case $out in
    "$program (TARNEX tools) $version"*) ;;
    *) fail "$program --version printed: $out" ;;
  esac
  [ -f "$root/usr/share/man/man1/$program.1.gz" ] || fail "no manual page for $program"
done

case " $* " in
  *" polytint "*)
    desktop=$root/usr/share/applications/polytint.desktop
    if [ -f "$desktop" ]; then
      desktop-file-validate "$desktop" || fail "desktop file does not validate"
    else
      fail "no desktop file"
    fi
    [ -f "$root/usr/share/icons/hicolor/scalable/apps/polytint.svg" ] || fail "no icon"
    [ -f "$root/usr/share/polytint/help/index.html" ] || fail "no help pages"
    ;;
esac
[ $status -eq 0 ] && echo "package $(basename "$deb") checked"
exit $status
