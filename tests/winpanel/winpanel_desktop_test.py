#!/usr/bin/env python3
"""The Windows panel under wine on a real X desktop: Xvfb at laptop size, a window
manager, and keys and clicks from xdotool, as an operator gives them.

Checks that screensetup.exe starts and fits a 1366 x 768 screen, that a message with
Chinese characters can be typed and Enter and Ctrl+Enter in it leave the panel open, that
every Set button can be pressed and the panel stays, that Escape with unsent text asks
(and answering no keeps the panel), and that Escape with no unsent text closes it.
Controls are found by their place in the dialog template (dialog units scaled to the
window), since wine's child controls are no X windows.

With --port (a build with the Win32 serial port), COM1 is mapped in wine's registry to a
pseudo-terminal the test reads, and every Set button must put exactly one well-formed frame
of its command on the line: the preamble, the command's code, a length that counts the
whole frame and the checksum (the sum of the bytes before it); a long text message shows
a progress window whose Cancel stops it short of the whole frame.

Uses its own Xvfb, window manager and wine prefix (WINEPREFIX_DIR), and ends only what it
started.

Usage: winpanel_desktop_test.py [--port] SCREENSETUP_EXE WINEPREFIX_DIR
Exit 0 passed, 1 failed, 77 skipped (wine, Xvfb, openbox, xdotool or x11-utils missing).
"""
import os
import select
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import tty

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "panel"))
from panel_desktop_test import LIMIT, SCREEN, TITLE, Desktop, wait_for  # noqa: E402

# The panel's template in dialog units (winapp/screensetup.rc): its size, and the
# middle of each control the test uses.
DIALOG_UNITS = (690, 332)
MESSAGE = (573, 98)
# Each Set button and the command code of the frame it sends.
SET_BUTTONS = {
    "link settings": ((199, 91), 0x87),
    "clock": ((313, 91), 0x88),
    "display mode": ((197, 301), 0x86),
    "no-signal screen": ((313, 301), 0x8A),
    "logo": ((427, 301), 0x89),
    "text message": ((649, 207), 0x81),
    "picture message": ((649, 295), 0x82),  # a blank picture when nothing was imported
}


class Line:
    """A pseudo-terminal standing in for the screen: everything written to it, kept."""

    def __init__(self):
        self.master, self.slave = os.openpty()
        tty.setraw(self.slave)
        self.name = os.ttyname(self.slave)
        self.received = bytearray()
        self.lock = threading.Lock()
        self.running = True
        self.reader = threading.Thread(target=self.read, daemon=True)
        self.reader.start()

    def read(self):
        while self.running:
            ready, _, _ = select.select([self.master], [], [], 0.1)
            if ready:
                try:
                    data = os.read(self.master, 4096)
                except OSError:
                    continue
                with self.lock:
                    self.received += data

    def size(self):
        with self.lock:
            return len(self.received)

    def take_frame(self, timeout=60.0, quiet=1.0):
        """What arrived since the last take: once as many bytes as the first frame's length
        field counts have come (pieces are paced, seconds apart), and then nothing more for
        quiet seconds; or whatever came within timeout."""
        def whole():
            with self.lock:
                data = bytes(self.received)
            return len(data) >= 6 and len(data) >= (data[4] << 8 | data[5])
        wait_for(whole, timeout=timeout)
        size = -1
        while self.size() != size:
            size = self.size()
            time.sleep(quiet)
        with self.lock:
            taken = bytes(self.received)
            self.received.clear()
        return taken

    def close(self):
        self.running = False
        self.reader.join()
        os.close(self.master)
        os.close(self.slave)


def frame_faults(data, code):
    """Why data is not exactly one well-formed frame of command code; empty when it is."""
    if len(data) < 7:
        return f"{len(data)} bytes, fewer than a frame"
    if data[:3] != b"\xff\xff\xff":
        return f"no preamble: {data[:3].hex(' ')}"
    if data[3] != code:
        return f"command {data[3]:#04x}, not {code:#04x}"
    length = data[4] << 8 | data[5]
    if length != len(data):
        return f"length field {length}, {len(data)} bytes arrived"
    if sum(data[:-1]) % 256 != data[-1]:
        return f"checksum {data[-1]:#04x}, the bytes sum to {sum(data[:-1]) % 256:#04x}"
    return ""


class WinePanel:
    def __init__(self, desktop, program, prefix, com1=None):
        self.desktop = desktop
        self.env = dict(desktop.env, WINEPREFIX=prefix, WINEDEBUG="-all",
                        WINEDLLOVERRIDES="mscoree,mshtml=")
        if not os.path.exists(os.path.join(prefix, "system.reg")):
            subprocess.run(["wineboot", "-i"], env=self.env, timeout=180,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if com1:
            # A link in dosdevices alone is reset by wine; the registry entry holds.
            subprocess.run(["wine", "reg", "add", "HKLM\\Software\\Wine\\Ports", "/v", "COM1",
                            "/t", "REG_SZ", "/d", com1, "/f"], env=self.env, timeout=60,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            subprocess.run(["wineserver", "-k"], env=self.env, timeout=30)
            subprocess.run(["wineserver", "-w"], env=self.env, timeout=30)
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
        # wine takes keys from the X input only, not events sent to one window: the
        # window is made the active one first.
        self.desktop.xdotool("windowactivate", "--sync", window)
        self.desktop.xdotool("key", "--clearmodifiers", *keys)
        time.sleep(0.3)

    def type(self, window, text):
        self.desktop.xdotool("type", "--window", window, "--delay", "80", text)
        time.sleep(0.3)

    def stop(self):
        # The prefix's own wineserver ends every process of this prefix, and only those.
        subprocess.run(["wineserver", "-k"], env=self.env, timeout=30)


def check_cancel(panel, window, line, check):
    """A long text at 600 baud: the progress window comes, and its Cancel stops the send
    after the piece on the line, short of the whole frame."""
    panel.click(window, MESSAGE)
    panel.keys(window, "ctrl+a", "Delete")
    panel.type(window, "0123456789 " * 40)
    panel.click(window, SET_BUTTONS["text message"][0])
    progress = wait_for(lambda: [w for w in panel.windows() if w != window], timeout=10)
    check(bool(progress), "a long send shows a progress window")
    if not progress:
        return
    panel.keys(progress[0], "Return")  # Cancel has the focus
    ended = wait_for(lambda: panel.windows() == [window], timeout=20)
    sent = line.take_frame(timeout=5.0)
    whole = sent[4] << 8 | sent[5] if len(sent) >= 6 else 0
    check(bool(ended) and 0 < len(sent) < whole,
          f"Cancel ends the send short of the frame: {len(sent)} of {whole} bytes")


def main():
    arguments = sys.argv[1:]
    with_port = "--port" in arguments
    arguments = [a for a in arguments if a != "--port"]
    if len(arguments) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    for tool in ("wine", "wineserver", "Xvfb", "openbox", "xdotool", "xwininfo", "xprop"):
        if shutil.which(tool) is None:
            print(f"skipped: {tool} is not installed")
            return 77
    program, prefix = os.path.abspath(arguments[0]), os.path.abspath(arguments[1])
    failures = []

    def check(condition, what):
        print(("ok   " if condition else "FAIL ") + what)
        if not condition:
            failures.append(what)

    desktop = Desktop()
    panel = None
    line = Line() if with_port else None
    with tempfile.TemporaryDirectory() as runtime_dir:
        os.chmod(runtime_dir, 0o700)
        try:
            desktop.open(runtime_dir)
            panel = WinePanel(desktop, program, prefix, line.name if line else None)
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

            for name, (place, code) in SET_BUTTONS.items():
                panel.click(window, place)
                sent = line.take_frame() if line else b""
                # A send still on its way after a second shows its progress window.
                wait_for(lambda: panel.windows() == [window], timeout=30)
                check(panel.windows() == [window], f"Set {name}: the panel stays open")
                if line:
                    fault = frame_faults(sent, code)
                    check(not fault, f"Set {name}: one whole frame on COM1 ({len(sent)} bytes)"
                          + (f": {fault}" if fault else ""))
            if line:
                check_cancel(panel, window, line, check)

            if os.environ.get("WINPANEL_SHOT"):
                desktop.x11("import", "-window", "root", os.environ["WINPANEL_SHOT"])
            panel.click(window, MESSAGE)
            panel.type(window, "e")  # unsent, whatever went out before
            panel.keys(window, "Escape")
            asked = wait_for(lambda: len(panel.windows()) == 2, timeout=10)
            check(bool(asked), "Escape with unsent text asks before closing")
            if asked:
                question = [w for w in panel.windows() if w != window][0]
                if os.environ.get("WINPANEL_SHOT"):
                    desktop.x11("import", "-window", "root", os.environ["WINPANEL_SHOT"])
                panel.keys(question, "Return")  # No, the question's default
                wait_for(lambda: len(panel.windows()) == 1, timeout=10)
                check(panel.windows() == [window], "answering no keeps the panel")

            panel.click(window, MESSAGE)
            panel.keys(window, "ctrl+a", "Delete")
            if line:
                # The empty message goes out, so nothing typed is unsent.
                panel.click(window, SET_BUTTONS["text message"][0])
                line.take_frame()
            panel.keys(window, "Escape")
            closed = wait_for(lambda: not panel.windows(), timeout=15)
            check(bool(closed), "Escape with no unsent text closes the panel without asking")
        finally:
            if panel is not None:
                panel.stop()
            desktop.close()
            if line:
                line.close()
    if failures:
        print(f"{len(failures)} check(s) failed")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
