#!/usr/bin/env python3
"""The Windows panel under wine on a real X desktop: Xvfb at laptop size, a window
manager, and keys and clicks from xdotool, as an operator gives them.

Checks that screensetup.exe starts and fits a 1366 x 768 screen, that a message with
Chinese characters can be typed and Enter and Ctrl+Enter in it leave the panel open, that
every Set button can be pressed and the panel stays, that Escape with unsent text asks
(and answering no keeps the panel), and that Escape with no unsent text closes it.
Controls are found by their place in the dialog template (dialog units scaled to the
window), since wine's child controls are no X windows.

Uses its own Xvfb, window manager and wine prefix (WINEPREFIX_DIR), and ends only what it
started.

Usage: winpanel_desktop_test.py SCREENSETUP_EXE WINEPREFIX_DIR
Exit 0 passed, 1 failed, 77 skipped (wine, Xvfb, openbox, xdotool or x11-utils missing).
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "panel"))
from panel_desktop_test import LIMIT, SCREEN, TITLE, Desktop, wait_for  # noqa: E402

# The panel's template in dialog units (winapp/screensetup.rc): its size, and the
# middle of each control the test uses.
DIALOG_UNITS = (690, 332)
MESSAGE = (573, 98)
SET_BUTTONS = {
    "link settings": (199, 91),
    "clock": (313, 91),
    "display mode": (197, 301),
    "no-signal screen": (313, 301),
    "logo": (427, 301),
    "text message": (649, 207),
    "picture message": (649, 295),
}


class WinePanel:
    def __init__(self, desktop, program, prefix):
        self.desktop = desktop
        self.env = dict(desktop.env, WINEPREFIX=prefix, WINEDEBUG="-all",
                        WINEDLLOVERRIDES="mscoree,mshtml=")
        if not os.path.exists(os.path.join(prefix, "system.reg")):
            subprocess.run(["wineboot", "-i"], env=self.env, timeout=180,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.process = desktop.start(["wine", program], env=self.env)

    def windows(self):
        return self.desktop.windows(0, f"^{TITLE}$")

    def click(self, window, units):
        size = self.desktop.xdotool("getwindowgeometry", "--shell", window)
        values = dict(line.split("=") for line in size.splitlines() if "=" in line)
        x = int(units[0] * int(values["WIDTH"]) / DIALOG_UNITS[0])
        y = int(units[1] * int(values["HEIGHT"]) / DIALOG_UNITS[1])
        self.desktop.xdotool("mousemove", "--window", window, str(x), str(y), "click", "1")
        time.sleep(0.3)

    def keys(self, window, *keys):
        self.desktop.xdotool("key", "--window", window, "--clearmodifiers", *keys)
        time.sleep(0.3)

    def type(self, window, text):
        self.desktop.xdotool("type", "--window", window, "--delay", "80", text)
        time.sleep(0.3)

    def stop(self):
        # The prefix's own wineserver ends every process of this prefix, and only those.
        subprocess.run(["wineserver", "-k"], env=self.env, timeout=30)


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    for tool in ("wine", "wineserver", "Xvfb", "openbox", "xdotool", "xwininfo", "xprop"):
        if shutil.which(tool) is None:
            print(f"skipped: {tool} is not installed")
            return 77
    program, prefix = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    failures = []

    def check(condition, what):
        print(("ok   " if condition else "FAIL ") + what)
        if not condition:
            failures.append(what)

    desktop = Desktop()
    panel = None
    with tempfile.TemporaryDirectory() as runtime_dir:
        os.chmod(runtime_dir, 0o700)
        try:
            desktop.open(runtime_dir)
            panel = WinePanel(desktop, program, prefix)
            shown = wait_for(panel.windows, timeout=90)
            check(bool(shown), "screensetup.exe shows the panel under wine")
            if not shown:
                return 1
            window = shown[0]
            time.sleep(1.0)
            frame = desktop.geometry(window)
            print(f"     panel at {frame['X']},{frame['Y']}, {frame['WIDTH']} x {frame['HEIGHT']}")
            check(0 <= frame["X"] and frame["WIDTH"] <= LIMIT[0] and 0 <= frame["Y"] and
                  frame["Y"] + frame["HEIGHT"] <= LIMIT[1],
                  f"the whole panel fits {SCREEN[0]} x {SCREEN[1]} with a taskbar")

            panel.click(window, MESSAGE)
            panel.type(window, "ab字幕")
            panel.keys(window, "Return")
            panel.type(window, "c")
            panel.keys(window, "ctrl+Return")
            panel.type(window, "d")
            check(panel.windows() == [window],
                  "Enter and Ctrl+Enter in the message edit leave the panel open, asking nothing")

            for name, place in SET_BUTTONS.items():
                panel.click(window, place)
                wait_for(lambda: len(panel.windows()) == 1, timeout=10)
                check(panel.windows() == [window], f"Set {name}: the panel stays open")

            if os.environ.get("WINPANEL_SHOT"):
                desktop.x11("import", "-window", "root", os.environ["WINPANEL_SHOT"])
            panel.click(window, MESSAGE)
            panel.keys(window, "Escape")
            asked = wait_for(lambda: len(panel.windows()) == 2, timeout=10)
            check(bool(asked), "Escape with unsent text asks before closing")
            if asked:
                question = [w for w in panel.windows() if w != window][0]
                panel.keys(question, "Return")  # No is the question's default
                wait_for(lambda: len(panel.windows()) == 1, timeout=10)
                check(panel.windows() == [window], "answering no keeps the panel")

            panel.click(window, MESSAGE)
            panel.keys(window, "ctrl+a", "Delete")
            panel.keys(window, "Escape")
            closed = wait_for(lambda: not panel.windows(), timeout=15)
            check(bool(closed), "Escape with no unsent text closes the panel without asking")
        finally:
            if panel is not None:
                panel.stop()
            desktop.close()
    if failures:
        print(f"{len(failures)} check(s) failed")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
