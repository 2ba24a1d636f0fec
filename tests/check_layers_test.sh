#!/usr/bin/env bash
# tools/check-layers passes on the tree as it is and fails, naming the file
# and line, on an include that points up a layer or sideways between features.
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
check="$root/tools/check-layers"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

expect() {
  local what="$1" want_rc="$2" want_text="$3" out rc
  out=$("$check" "$work/src" 2>&1)
  rc=$?
  if [ "$rc" -ne "$want_rc" ] || ! grep -qF -- "$want_text" <<<"$out"; then
    echo "FAIL: $what: exit $rc, wanted $want_rc with '$want_text'; it said:"
    echo "$out" | sed 's/^/  /'
    failures=$((failures + 1))
  else
    echo "ok: $what"
  fi
}

fresh() {
  rm -rf "$work/src"
  cp -r "$root/src" "$work/src"
}

fresh
expect "the tree as it is" 0 "every include points down"

fresh
printf '#include "shell/main_window_win32.h"\n' >>"$work/src/base/texts.h"
line=$(wc -l <"$work/src/base/texts.h")
expect "base includes shell" 1 "src/base/texts.h:$line: base/ includes \"shell/main_window_win32.h\" from the higher layer shell/"

fresh
printf '#include "tray/sys_tray_model.h"\n' >>"$work/src/playback/player.h"
line=$(wc -l <"$work/src/playback/player.h")
expect "one feature includes another" 1 "src/playback/player.h:$line: playback/ includes \"tray/sys_tray_model.h\" from tray/, a folder of its own layer"

fresh
sed -i '1a #  include "files/file_commands.h"' "$work/src/actions/action_list.cpp"
expect "an indented include in a .cpp" 1 "src/actions/action_list.cpp:2: actions/ includes \"files/file_commands.h\""

fresh
mkdir -p "$work/src/extras"
printf '#include "base/texts.h"\n' >"$work/src/extras/extra.cpp"
expect "a folder with no layer" 1 "folder 'extras' has no layer"

fresh
sed -i '1a #include <wayland-client.h>' "$work/src/playback/player.cpp"
expect "a Wayland header in a portable file" 1 "src/playback/player.cpp:2: uses Wayland outside a file named for it"

fresh
sed -i '1a #include "xdg-shell-client-protocol.h"' "$work/src/playback/mouse_x11.cpp"
expect "a protocol header in an X11 file" 1 "src/playback/mouse_x11.cpp:2: uses Wayland outside a file named for it"

fresh
sed -i '1a #include <QObject>' "$work/src/playback/stop_key_sway_linux.cpp"
expect "Qt in a POSIX file" 1 "src/playback/stop_key_sway_linux.cpp:2: uses Qt outside a file named for it"

fresh
sed -i '1a #include <X11/Xlib.h>' "$work/src/playback/mouse_wlroots_wayland.cpp"
expect "X11 in a Wayland file" 1 "src/playback/mouse_wlroots_wayland.cpp:2: uses X11 outside a file named for it"

if ((failures)); then
  echo "check_layers_test: $failures failed"
  exit 1
fi
echo "check_layers_test: all passed"
