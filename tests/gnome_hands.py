#!/usr/bin/python3
"""A user's hands and eyes on a headless GNOME Shell (tools/gnome-exec).

Input goes in as a user's own devices would send it, through Mutter's
org.gnome.Mutter.RemoteDesktop: a remote desktop session lives only as long
as the connection that made it, so this one process holds it for the
test's life. What is on the screen comes from the Shell itself
(org.gnome.Shell.Eval; the Shell runs with --unsafe-mode).

One command a line on standard input; each answer ends with a line "ok" or
"error WHY". Coordinates are the global layout's logical pixels.
  move X Y            the pointer to (X, Y)
  down | up           the left button
  click [N]           N left clicks where the pointer is (default 1)
  key CHORD           e.g. F6, Tab, Return, space, Escape, ctrl+s, ctrl+alt+s
  type TEXT           the characters of TEXT
  windows             one line a window on the screen: ID X Y W H FOCUSED
                      SETTLED PID APP_ID TITLE (SETTLED: not still growing into
                      place as the Shell shows a new window)
  focus ID | close ID
  place ID X Y        moves a window, as a user drags it
  overview            leaves the overview, where the Shell starts
  pointer             the pointer's position, as the Shell has it: X Y
  texts PID           what a screen reader reads of that process's windows on
                      the screen: one line an item, ROLE<TAB>NAME<TAB>TEXT<TAB>
                      STATES (focused, checked), a line
                      "window TITLE" before each window's
  eval JS             the Shell's answer
  screenshot FILE

Accessibility is switched on as a screen reader does, so Qt programs
started after these hands show their controls through AT-SPI.
"""

import json
import sys

import dbus
import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

KEYSYMS = {
    "ctrl": 0xFFE3,
    "alt": 0xFFE9,
    "shift": 0xFFE1,
    "super": 0xFFEB,
    "tab": 0xFF09,
    "return": 0xFF0D,
    "enter": 0xFF0D,
    "escape": 0xFF1B,
    "space": 0x20,
    "backspace": 0xFF08,
    "delete": 0xFFFF,
    "left": 0xFF51,
    "up": 0xFF52,
    "right": 0xFF53,
    "down": 0xFF54,
}
for n in range(1, 13):
    KEYSYMS["f%d" % n] = 0xFFBE + n - 1
BTN_LEFT = 0x110

WINDOWS_JS = """
global.get_window_actors().map(a => a.meta_window).filter(w => !w.is_override_redirect()).map(w => {
  const r = w.get_frame_rect();
  const a = w.get_compositor_private();
  // Settled: drawn at its full size, not still growing into place or fading.
  const settled = a && a.scale_x === 1 && a.scale_y === 1 && a.opacity === 255 ? 1 : 0;
  return [w.get_id(), r.x, r.y, r.width, r.height, w.has_focus() ? 1 : 0, w.get_pid(),
          w.get_gtk_application_id() || w.get_wm_class() || '-', w.minimized ? 1 : 0,
          w.showing_on_its_workspace() ? 1 : 0, settled, w.get_title() || ''];
})
"""


class Hands:
    def __init__(self):
        self.bus = dbus.SessionBus()
        rd = self.bus.get_object("org.gnome.Mutter.RemoteDesktop", "/org/gnome/Mutter/RemoteDesktop")
        path = dbus.Interface(rd, "org.gnome.Mutter.RemoteDesktop").CreateSession()
        obj = self.bus.get_object("org.gnome.Mutter.RemoteDesktop", path)
        self.session = dbus.Interface(obj, "org.gnome.Mutter.RemoteDesktop.Session")
        session_id = dbus.Interface(obj, dbus.PROPERTIES_IFACE).Get(
            "org.gnome.Mutter.RemoteDesktop.Session", "SessionId")
        sc = self.bus.get_object("org.gnome.Mutter.ScreenCast", "/org/gnome/Mutter/ScreenCast")
        sc_path = dbus.Interface(sc, "org.gnome.Mutter.ScreenCast").CreateSession(
            {"remote-desktop-session-id": session_id})
        sc_session = dbus.Interface(self.bus.get_object("org.gnome.Mutter.ScreenCast", sc_path),
                                    "org.gnome.Mutter.ScreenCast.Session")
        # Absolute motion is given in a stream's own space: the primary
        # monitor's, which sits at the layout's origin here.
        self.stream = sc_session.RecordMonitor("", {})
        self.session.Start()
        shell = self.bus.get_object("org.gnome.Shell", "/org/gnome/Shell")
        self.shell = dbus.Interface(shell, "org.gnome.Shell")
        a11y = self.bus.get_object("org.a11y.Bus", "/org/a11y/bus")
        dbus.Interface(a11y, dbus.PROPERTIES_IFACE).Set("org.a11y.Status", "IsEnabled", True)
        # The first key and the first motion after Start are lost: a Shift,
        # and a motion to where the pointer is.
        self.session.NotifyKeyboardKeysym(KEYSYMS["shift"], True)
        self.session.NotifyKeyboardKeysym(KEYSYMS["shift"], False)
        x, y = json.loads(self.eval("global.get_pointer().slice(0, 2)"))
        self.session.NotifyPointerMotionAbsolute(self.stream, float(x), float(y))

    def eval(self, js):
        ok, result = self.shell.Eval(js)
        if not ok:
            raise RuntimeError("eval: " + str(result))
        return str(result)

    def key(self, chord):
        names = chord.split("+")
        syms = []
        for name in names:
            if name.lower() in KEYSYMS:
                syms.append(KEYSYMS[name.lower()])
            elif len(name) == 1:
                syms.append(ord(name))
            else:
                raise ValueError("no such key: " + name)
        for sym in syms:
            self.session.NotifyKeyboardKeysym(dbus.UInt32(sym), True)
        for sym in reversed(syms):
            self.session.NotifyKeyboardKeysym(dbus.UInt32(sym), False)

    def button(self, down):
        self.session.NotifyPointerButton(dbus.Int32(BTN_LEFT), down)

    def texts(self, pid):
        desktop = Atspi.get_desktop(0)
        for i in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(i)
            if app is None or app.get_process_id() != pid:
                continue
            for j in range(app.get_child_count()):
                window = app.get_child_at_index(j)
                if window is None or not window.get_state_set().contains(Atspi.StateType.SHOWING):
                    continue
                print("window", window.get_name())
                self.walk(window)

    def walk(self, node):
        for k in range(node.get_child_count()):
            child = node.get_child_at_index(k)
            if child is None:
                continue
            name = child.get_name() or ""
            text = ""
            try:
                text = Atspi.Text.get_text(child, 0, Atspi.Text.get_character_count(child))
            except Exception:  # noqa: BLE001 - not every item has a text
                pass
            states = child.get_state_set()
            marks = ",".join(mark for mark, state in (("focused", Atspi.StateType.FOCUSED),
                                                       ("checked", Atspi.StateType.CHECKED))
                             if states.contains(state))
            print("%s\t%s\t%s\t%s" % (child.get_role_name(), name.replace("\n", "\\n"),
                                        text.replace("\n", "\\n"), marks))
            self.walk(child)

    def command(self, line):
        word, _, rest = line.partition(" ")
        if word == "move":
            x, y = (float(v) for v in rest.split())
            self.session.NotifyPointerMotionAbsolute(self.stream, x, y)
        elif word == "rel":
            dx, dy = (float(v) for v in rest.split())
            self.session.NotifyPointerMotionRelative(dx, dy)
        elif word in ("down", "up"):
            self.button(word == "down")
        elif word == "click":
            for _ in range(int(rest or "1")):
                self.button(True)
                self.button(False)
        elif word == "key":
            self.key(rest)
        elif word == "type":
            for c in rest:
                self.key("space" if c == " " else c)
        elif word == "windows":
            for w in json.loads(self.eval(WINDOWS_JS)):
                wid, x, y, width, height, focus, pid, app, minimized, showing, settled, title = w
                if minimized or not showing:
                    continue
                print(wid, x, y, width, height, focus, settled, pid, app, title)
        elif word == "focus":
            self.eval("global.get_window_actors().map(a => a.meta_window).find(w => w.get_id() == %d)"
                      ".activate(global.get_current_time())" % int(rest))
        elif word == "close":
            self.eval("global.get_window_actors().map(a => a.meta_window).find(w => w.get_id() == %d)"
                      ".delete(global.get_current_time())" % int(rest))
        elif word == "place":
            wid, x, y = (int(v) for v in rest.split())
            self.eval("global.get_window_actors().map(a => a.meta_window).find(w => w.get_id() == %d)"
                      ".move_frame(true, %d, %d)" % (wid, x, y))
        elif word == "overview":
            self.eval("Main.overview.hide()")
        elif word == "pointer":
            x, y = json.loads(self.eval("global.get_pointer().slice(0, 2)"))
            print(x, y)
        elif word == "texts":
            self.texts(int(rest))
        elif word == "eval":
            print(self.eval(rest))
        elif word == "screenshot":
            shot = dbus.Interface(self.bus.get_object("org.gnome.Shell.Screenshot", "/org/gnome/Shell/Screenshot"),
                                  "org.gnome.Shell.Screenshot")
            shot.Screenshot(False, False, rest)
        else:
            raise ValueError("no such command: " + word)


def main():
    try:
        hands = Hands()
    except Exception as error:  # noqa: BLE001 - said to the test, which fails
        print("error", str(error).replace("\n", " "), flush=True)
        return 1
    print("ready", flush=True)
    for line in sys.stdin:
        line = line.rstrip("\n")
        if not line:
            continue
        try:
            hands.command(line)
            print("ok", flush=True)
        except Exception as error:  # noqa: BLE001
            print("error", str(error).replace("\n", " "), flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
