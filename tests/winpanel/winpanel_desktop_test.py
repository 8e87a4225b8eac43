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
a progress window whose Cancel stops it short of the whole frame. A PNG too large for the
screen is imported into the picture message through the import window (Fit) and sent: the
frame carries exactly its dots, which the preview shows lit; a fast drag across the preview
lights every dot between the pointer's positions, and that goes out too.

Uses its own Xvfb, window manager and wine prefix (WINEPREFIX_DIR), and ends only what it
started.

Usage: winpanel_desktop_test.py [--port] SCREENSETUP_EXE WINEPREFIX_DIR
Exit 0 passed, 1 failed, 77 skipped (wine, Xvfb, openbox, xdotool or x11-utils missing).
"""
import os
import select
import struct
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import tty
import zlib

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
    "display mode": ((137, 301), 0x86),
    "no-signal screen": ((281, 301), 0x8A),
    "logo": ((425, 301), 0x89),
    "text message": ((649, 207), 0x81),
    "picture message": ((649, 295), 0x82),  # a blank picture when nothing was imported
}
# The picture message's Import button, and its preview: left, top, width, height.
PICTURE_IMPORT = (649, 277)
PICTURE_PREVIEW = (472, 254, 128, 32)
LIT_DOT = (255, 64, 32)  # the colour of a lit dot in the previews


def picture_dots(column, row):
    """The test picture: a checkerboard of 4 x 4 dots and a shallow diagonal."""
    return ((column // 4) + (row // 4)) % 2 == 0 or column == 4 * row


def write_png(path, width, height, black):
    """A plain RGB PNG, black where black(x, y)."""
    rows = b"".join(b"\x00" + b"".join(b"\x00\x00\x00" if black(x, y) else b"\xff\xff\xff"
                                       for x in range(width)) for y in range(height))

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" +
                  chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
                  chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def picture_frame(lit):
    """The picture message frame of the dots lit(column, row): a lit dot is a 1 bit, the
    column's rows 0-7 in its first byte (row 0 lowest), rows 8-15 in its second."""
    payload = bytearray(128)
    for column in range(64):
        for row in range(16):
            if lit(column, row):
                payload[2 * column + row // 8] |= 1 << (row % 8)
    head = b"\xff\xff\xff\x82\x00\x88" + bytes(payload) + b"\x00"
    return head + bytes([sum(head) % 256])


def frame_dots(frame):
    """The lit dots of a picture message frame, as (column, row)."""
    payload = frame[6:134]
    return {(column, row) for column in range(64) for row in range(16)
            if payload[2 * column + row // 8] >> (row % 8) & 1}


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

    def place(self, window, units):
        """A point of the template in dialog units, in pixels of the window."""
        size = self.desktop.xdotool("getwindowgeometry", "--shell", window)
        values = dict(line.split("=") for line in size.splitlines() if "=" in line)
        return (int(units[0] * int(values["WIDTH"]) / DIALOG_UNITS[0]),
                int(units[1] * int(values["HEIGHT"]) / DIALOG_UNITS[1]))

    def lit_pixels(self, window, area):
        """How many pixels of area (dialog units, with a margin) show a lit dot's colour."""
        left, top = self.place(window, (area[0] - 4, area[1] - 4))
        right, bottom = self.place(window, (area[0] + area[2] + 4, area[1] + area[3] + 4))
        raw = subprocess.run(["import", "-window", window, "-crop",
                              f"{right - left}x{bottom - top}+{left}+{top}", "-depth", "8", "rgb:-"],
                             env=self.desktop.env, capture_output=True, timeout=30).stdout
        lit = bytes(LIT_DOT)
        return sum(1 for at in range(0, len(raw) - 2, 3) if raw[at:at + 3] == lit)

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


def check_picture_import(panel, window, line, folder, check):
    """A 128 x 32 PNG into the picture message: the import window offers Fit, OK takes it,
    the preview lights its dots, and Set sends exactly them. Then a fast drag across the
    preview, reported far apart, lights every dot between, and Set sends that line."""
    png = os.path.join(folder, "pattern.png")
    write_png(png, 128, 32, lambda x, y: picture_dots(x // 2, y // 2))
    dark_pixels = panel.lit_pixels(window, PICTURE_PREVIEW)
    panel.click(window, PICTURE_IMPORT)
    chooser = wait_for(lambda: panel.desktop.xdotool("getactivewindow") not in ("", window),
                       timeout=20)
    check(bool(chooser), "Import opens a file dialog")
    if not chooser:
        return
    time.sleep(1.0)
    panel.desktop.xdotool("key", "--clearmodifiers", "ctrl+a")
    panel.desktop.xdotool("type", "--delay", "40", "Z:" + png.replace("/", "\\"))
    panel.desktop.xdotool("key", "Return")
    importing = wait_for(lambda: panel.desktop.windows(0, "^Import picture$"), timeout=20)
    check(bool(importing), "a picture too large as it is opens the import window")
    if not importing:
        return
    time.sleep(1.0)
    if os.environ.get("WINPANEL_SHOT"):
        panel.desktop.x11("import", "-window", "root", os.environ["WINPANEL_SHOT"])
    panel.keys(importing[0], "Return")  # OK, with Fit ticked
    wait_for(lambda: not panel.desktop.windows(0, "^Import picture$"), timeout=10)
    time.sleep(0.5)
    lit_dots = sum(1 for c in range(64) for r in range(16) if picture_dots(c, r))
    shown = panel.lit_pixels(window, PICTURE_PREVIEW)
    # At 3 pixels a dot, each lit dot is a square of 2 x 2 lit pixels.
    check(dark_pixels == 0 and shown >= 4 * lit_dots,
          f"the preview lights the imported dots ({shown} pixels for {lit_dots} dots)")
    panel.click(window, SET_BUTTONS["picture message"][0])
    sent = line.take_frame()
    expected = picture_frame(picture_dots)
    differ = ""
    if sent != expected:
        differ = (f": dots {sorted(frame_dots(sent) ^ frame_dots(expected))[:8]} differ"
                  if len(sent) == len(expected) else f": {len(sent)} bytes arrived")
    check(sent == expected,
          "Set picture message sends the imported PNG's dots byte for byte" + differ)

    # The slot went out: the preview is "no picture" again, and a drag starts a dark
    # picture. Along the middle of the preview, reported every 40 pixels (13 dots).
    left, top = panel.place(window, PICTURE_PREVIEW[:2])
    right, bottom = panel.place(window, (PICTURE_PREVIEW[0] + PICTURE_PREVIEW[2],
                                         PICTURE_PREVIEW[1] + PICTURE_PREVIEW[3]))
    middle = (top + bottom) // 2 - 2
    panel.desktop.xdotool("mousemove", "--window", window, str(left + 24), str(middle))
    panel.desktop.xdotool("mousedown", "1")
    for x in range(left + 24, right - 24, 40):
        panel.desktop.xdotool("mousemove", "--window", window, str(x), str(middle))
        time.sleep(0.1)
    panel.desktop.xdotool("mousemove", "--window", window, str(right - 24), str(middle))
    panel.desktop.xdotool("mouseup", "1")
    time.sleep(0.3)
    panel.click(window, SET_BUTTONS["picture message"][0])
    drawn = line.take_frame()
    dots = frame_dots(drawn) if len(drawn) == 136 else set()
    rows = {row for _, row in dots}
    columns = sorted(column for column, _ in dots)
    whole = (len(rows) == 1 and len(columns) >= 56 and
             columns == list(range(columns[0], columns[-1] + 1)))
    check(not frame_faults(drawn, 0x82) and whole,
          f"a fast drag lights every dot on its way: {len(columns)} dots in rows {sorted(rows)}")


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
                check_picture_import(panel, window, line, runtime_dir, check)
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
