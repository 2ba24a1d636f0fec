#!/usr/bin/python3
"""A stand-in for the desktop's RemoteDesktop and ScreenCast portal on a bus
of the test's own, to see what the program asks and how it takes each
answer. Usage: fake_portal.py LOG

Every call is written to LOG, a line each: METHOD ARG... The user's answer
to Start is set beforehand through org.tarvelin.FakePortal.SetAnswer(s):
  grant      devices 3 and two monitors, 1280x1024 at 0,0 and 800x600 at
             1280,200 (nodes 40 and 41)
  keyboard   devices 1: "Allow remote interaction" left off
  cancel     response 1
  error      an error reply to Start
  hold       no answer until org.tarvelin.FakePortal.Answer(s) gives one
  refuse-token  an error reply to a Start whose session passed a restore
             token; as "grant" otherwise
org.tarvelin.FakePortal.CloseSession() ends the session as the user does
from the desktop's sharing indicator. SetVersion(u) sets the RemoteDesktop
interface's version (1 by default). From version 2 a session selected with
persist_mode 2 is answered a restore token at Start; a later session that
passes a token it was given (each is good once) is granted at once, with no
dialog, logged as "Start restored". RevokeTokens() forgets every token, as
when the user removes the permission.

The GlobalShortcuts portal is offered after SetShortcutsOffered(true). Its
BindShortcuts answers as SetShortcutsAnswer(s) says: "bind" (every shortcut
asked for), "cancel", or "none" (success with nothing bound); the first bind
of a shortcut id is logged with "dialog", as the desktop asks the user about
new shortcuts only. Activate(id) sends Activated for the open shortcuts
session, as a press of the key does. Prints "ready" once on the bus.
"""

import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

PATH = "/org/freedesktop/portal/desktop"
RD = "org.freedesktop.portal.RemoteDesktop"
SC = "org.freedesktop.portal.ScreenCast"
GS = "org.freedesktop.portal.GlobalShortcuts"


def sender_part(sender):
    return sender[1:].replace(".", "_")


class ShortcutsSessions(dbus.service.Object):
    """GlobalShortcuts' CreateSession, apart: dbus-python finds a method by its
    name within the first class that has it for the interface."""

    @dbus.service.method(GS, in_signature="a{sv}", out_signature="o", sender_keyword="sender")
    def CreateSession(self, options, sender=None):
        self.keys_session = "%s/session/%s/%s" % (PATH, sender_part(sender), options["session_handle_token"])
        self.write("Shortcuts.CreateSession")
        path = self.request_path(sender, options)
        if self.shortcuts_answer == "no-desktop":
            self.keys_session = None
            self.respond(path, 2, {})
        else:
            self.respond(path, 0, {"session_handle": self.keys_session})
        return path


class Portal(ShortcutsSessions):
    def __init__(self, bus, log):
        super().__init__(bus, PATH)
        self.bus = bus
        self.log = log
        self.answer = "grant"
        self.held = None
        self.session = None
        self.version = 1
        self.tokens = set()
        self.issued = 0
        self.persist = 0
        self.token_given = None
        self.shortcuts_offered = False
        self.shortcuts_answer = "bind"
        self.known_shortcuts = set()
        self.keys_session = None

    def write(self, *words):
        self.log.write(" ".join(str(w) for w in words) + "\n")
        self.log.flush()

    def respond(self, path, code, results):
        def emit():
            self.bus.send_message(self.response(path, code, results))
            return False
        GLib.idle_add(emit)

    @staticmethod
    def response(path, code, results):
        message = dbus.lowlevel.SignalMessage(path, "org.freedesktop.portal.Request", "Response")
        message.append(dbus.UInt32(code), dbus.Dictionary(results, signature="sv"), signature="ua{sv}")
        return message

    def request_path(self, sender, options):
        return "%s/request/%s/%s" % (PATH, sender_part(sender), options["handle_token"])

    @dbus.service.method(dbus.PROPERTIES_IFACE, in_signature="s", out_signature="a{sv}")
    def GetAll(self, interface):
        if interface == RD:
            return {"version": dbus.UInt32(self.version), "AvailableDeviceTypes": dbus.UInt32(7)}
        if interface == GS and self.shortcuts_offered:
            return {"version": dbus.UInt32(1)}
        if interface == SC:
            return {"version": dbus.UInt32(4), "AvailableSourceTypes": dbus.UInt32(3),
                    "AvailableCursorModes": dbus.UInt32(7)}
        return {}

    @dbus.service.method(RD, in_signature="a{sv}", out_signature="o", sender_keyword="sender")
    def CreateSession(self, options, sender=None):
        self.session = "%s/session/%s/%s" % (PATH, sender_part(sender), options["session_handle_token"])
        self.write("CreateSession")
        path = self.request_path(sender, options)
        self.respond(path, 0, {"session_handle": self.session})
        return path

    @dbus.service.method(RD, in_signature="oa{sv}", out_signature="o", sender_keyword="sender")
    def SelectDevices(self, session, options, sender=None):
        words = ["SelectDevices", int(options.get("types", 0))]
        self.persist = int(options.get("persist_mode", 0))
        self.token_given = str(options["restore_token"]) if "restore_token" in options else None
        if "persist_mode" in options:
            words.append("persist=%d" % self.persist)
        if self.token_given is not None:
            words.append("token=" + self.token_given)
        self.write(*words)
        path = self.request_path(sender, options)
        self.respond(path, 0, {})
        return path

    @dbus.service.method(SC, in_signature="oa{sv}", out_signature="o", sender_keyword="sender")
    def SelectSources(self, session, options, sender=None):
        self.write("SelectSources", int(options.get("types", 0)), bool(options.get("multiple", False)))
        path = self.request_path(sender, options)
        self.respond(path, 0, {})
        return path

    @dbus.service.method(RD, in_signature="osa{sv}", out_signature="o", sender_keyword="sender")
    def Start(self, session, parent, options, sender=None):
        path = self.request_path(sender, options)
        if self.version >= 2 and self.token_given in self.tokens:
            self.tokens.discard(self.token_given)
            self.write("Start restored")
            self.give(path, "grant")
            return path
        self.write("Start")
        if self.answer == "error" or (self.answer == "refuse-token" and self.token_given is not None):
            raise dbus.exceptions.DBusException("org.freedesktop.portal.Error.Failed", "no")
        if self.answer == "hold":
            self.held = path
        else:
            self.give(path, self.answer)
        return path

    def give(self, path, answer):
        if answer in ("grant", "refuse-token"):
            streams = dbus.Array([
                (dbus.UInt32(40), {"position": dbus.Struct((0, 0), signature="ii"),
                                   "size": dbus.Struct((1280, 1024), signature="ii"),
                                   "source_type": dbus.UInt32(1)}),
                (dbus.UInt32(41), {"position": dbus.Struct((1280, 200), signature="ii"),
                                   "size": dbus.Struct((800, 600), signature="ii"),
                                   "source_type": dbus.UInt32(1)}),
            ], signature="(ua{sv})")
            results = {"devices": dbus.UInt32(3), "streams": streams}
            if self.version >= 2 and self.persist == 2:
                self.issued += 1
                token = "token%d" % self.issued
                self.tokens.add(token)
                results["restore_token"] = token
            self.respond(path, 0, results)
        elif answer == "keyboard":
            self.respond(path, 0, {"devices": dbus.UInt32(1), "streams": dbus.Array([], signature="(ua{sv})")})
        elif answer == "cancel":
            self.respond(path, 1, {})

    @dbus.service.method(GS, in_signature="oa(sa{sv})sa{sv}", out_signature="o", sender_keyword="sender")
    def BindShortcuts(self, session, shortcuts, parent, options, sender=None):
        words = ["BindShortcuts"] + ["%s=%s" % (str(i), str(p.get("preferred_trigger", ""))) for i, p in shortcuts]
        ids = [str(i) for i, _ in shortcuts]
        if any(i not in self.known_shortcuts for i in ids):
            words.append("dialog")
        self.write(*words)
        path = self.request_path(sender, options)
        if self.shortcuts_answer == "cancel":
            self.respond(path, 1, {})
        elif self.shortcuts_answer == "none":
            self.respond(path, 0, {"shortcuts": dbus.Array([], signature="(sa{sv})")})
        else:
            self.known_shortcuts.update(ids)
            bound = dbus.Array([(dbus.String(i), {"description": p.get("description", ""),
                                                  "trigger_description": p.get("preferred_trigger", "")})
                                for i, p in shortcuts], signature="(sa{sv})")
            self.respond(path, 2 if self.shortcuts_answer == "bind-2" else 0, {"shortcuts": bound})
        return path

    @dbus.service.signal(GS, signature="osta{sv}")
    def Activated(self, session, shortcut_id, timestamp, options):
        pass

    @dbus.service.method("org.tarvelin.FakePortal", in_signature="b")
    def SetShortcutsOffered(self, offered):
        self.shortcuts_offered = bool(offered)

    @dbus.service.method("org.tarvelin.FakePortal", in_signature="s")
    def SetShortcutsAnswer(self, answer):
        self.shortcuts_answer = answer

    @dbus.service.method("org.tarvelin.FakePortal", in_signature="s")
    def Activate(self, shortcut_id):
        if self.keys_session:
            self.Activated(dbus.ObjectPath(self.keys_session), shortcut_id, dbus.UInt64(1), {})

    @dbus.service.method(RD, in_signature="oa{sv}udd")
    def NotifyPointerMotionAbsolute(self, session, options, stream, x, y):
        self.write("NotifyPointerMotionAbsolute", int(stream), float(x), float(y))

    @dbus.service.method(RD, in_signature="oa{sv}dd")
    def NotifyPointerMotion(self, session, options, dx, dy):
        self.write("NotifyPointerMotion", float(dx), float(dy))

    @dbus.service.method(RD, in_signature="oa{sv}iu")
    def NotifyPointerButton(self, session, options, button, state):
        self.write("NotifyPointerButton", int(button), int(state))

    @dbus.service.method("org.tarvelin.FakePortal", in_signature="s")
    def SetAnswer(self, answer):
        self.answer = answer

    @dbus.service.method("org.tarvelin.FakePortal", in_signature="s")
    def Answer(self, answer):
        if self.held:
            self.give(self.held, answer)
            self.held = None

    @dbus.service.method("org.freedesktop.host.portal.Registry", in_signature="sa{sv}")
    def Register(self, app_id, options):
        self.write("Register", app_id)

    @dbus.service.method("org.tarvelin.FakePortal", in_signature="u")
    def SetVersion(self, version):
        self.version = int(version)

    @dbus.service.method("org.tarvelin.FakePortal")
    def RevokeTokens(self):
        self.tokens.clear()

    @dbus.service.method("org.tarvelin.FakePortal")
    def CloseSession(self):
        if self.session:
            message = dbus.lowlevel.SignalMessage(self.session, "org.freedesktop.portal.Session", "Closed")
            message.append(dbus.Dictionary({}, signature="sv"), signature="a{sv}")
            self.bus.send_message(message)


class Session(dbus.service.FallbackObject):
    def __init__(self, bus, portal):
        super().__init__(bus, PATH + "/session")
        self.portal = portal

    @dbus.service.method("org.freedesktop.portal.Session", rel_path_keyword="rel_path")
    def Close(self, rel_path=None):
        if self.portal.keys_session and self.portal.keys_session.endswith(rel_path):
            self.portal.keys_session = None
            self.portal.write("Close keys")
        else:
            self.portal.write("Close")


def main():
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    log = open(sys.argv[1], "a")
    portal = Portal(bus, log)
    Session(bus, portal)
    name = dbus.service.BusName("org.freedesktop.portal.Desktop", bus)  # noqa: F841 - held while it runs
    print("ready", flush=True)
    GLib.MainLoop().run()


if __name__ == "__main__":
    main()
