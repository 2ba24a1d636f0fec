#!/usr/bin/env bash
# Builds the .deb, installs it into this machine with dpkg, starts the
# installed `tarvelin` until its main window shows, and removes the package
# again. Changes the machine, so it runs only as root (CI runs as root on a
# throwaway machine) and only when the package is not installed already;
# otherwise it is skipped (exit 77).
# Usage: tests/package_linux_test.sh BUILD_DIR   (needs DISPLAY)
set -uo pipefail
build="$1"
if [ "$(id -u)" -ne 0 ]; then
  echo "skipped: installing a package needs root"
  exit 77
fi
if dpkg-query -W -f='${Status}' tarvelin 2>/dev/null | grep -q "install ok installed"; then
  echo "skipped: tarvelin is installed on this machine already; not touching it"
  exit 77
fi

work=$(mktemp -d /tmp/tarvelin-package.XXXXXX)
pid=""
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  dpkg -r tarvelin >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAILED: $*"
  exit 1
}

(cd "$build" && cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; fail "cpack"; }
deb=$(ls "$work"/out/tarvelin_*.deb 2>/dev/null | head -1)
[ -n "$deb" ] || fail "no .deb made"
echo "package: $(basename "$deb")"

# What the package declares and carries.
dpkg-deb -f "$deb" Depends | grep -q "libxtst6" || fail "Depends lacks libxtst6"
dpkg-deb -f "$deb" Depends | grep -q "libqt6widgets6" || fail "Depends lacks libqt6widgets6"
contents=$(dpkg-deb -c "$deb")
for path in ./usr/bin/tarvelin ./usr/share/applications/app.tarvelin.tarvelin.desktop \
  ./usr/share/metainfo/app.tarvelin.tarvelin.metainfo.xml ./usr/share/man/man1/tarvelin.1.gz \
  ./usr/share/doc/tarvelin/copyright ./usr/share/doc/tarvelin/changelog.gz \
  ./usr/share/icons/hicolor/48x48/apps/tarvelin.png ./usr/share/tarvelin/Splash/splash.png; do
  grep -q " $path\$" <<<"$contents" || fail "$path missing from the package"
done

# Installs with its dependencies met by the machine (dpkg does not fetch any).
dpkg -i "$deb" >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; fail "dpkg -i"; }
[ -x /usr/bin/tarvelin ] || fail "/usr/bin/tarvelin not installed"
[ "$(man -w tarvelin 2>/dev/null)" = /usr/share/man/man1/tarvelin.1.gz ] || fail "man does not find tarvelin(1)"

# The installed program starts into its main window (after the installed
# splash), with settings in a home of its own.
mkdir -p "$work/home"
HOME="$work/home" XDG_CONFIG_HOME="$work/home/config" QT_QPA_PLATFORMTHEME="" /usr/bin/tarvelin \
  >"$work/run.log" 2>&1 </dev/null &
pid=$!
splash=""
main=""
for _ in $(seq 1 300); do
  for w in $(xdotool search --onlyvisible --pid "$pid" --name '^Tarvelin$' 2>/dev/null); do
    width=$(xdotool getwindowgeometry --shell "$w" 2>/dev/null | awk -F= '/WIDTH/{print $2}')
    [ "${width:-0}" -eq 400 ] && splash=$w
    [ "${width:-0}" -ge 500 ] && main=$w
  done
  [ -n "$main" ] && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
[ -n "$splash" ] || fail "the installed splash picture did not show"
[ -n "$main" ] || { cat "$work/run.log"; fail "the main window did not show"; }
echo "main window shown: $main"
kill "$pid"
wait "$pid"
rc=$?
pid=""
[ "$rc" -eq 0 ] || fail "tarvelin ended with $rc after SIGTERM"
grep -q '^Wait=2' "$work/home/config/Brennick/Tarvelin.conf" || fail "settings not stored"

dpkg -r tarvelin >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; fail "dpkg -r"; }
[ ! -e /usr/bin/tarvelin ] || fail "/usr/bin/tarvelin left after removal"
echo "1 passed, 0 failed"
