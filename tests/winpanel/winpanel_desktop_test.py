#!/usr/bin/env python3
"""The Windows panel under wine on a real X desktop: Xvfb at laptop size, a window
manager, and keys and clicks from xdotool, as an operator gives them.

COM1 is mapped in wine's registry to the pseudo-terminal of the Linux build's
`virtual-screen --headless`, which decodes every frame the panel sends. Checks that
screensetup.exe starts and fits a 1366 x 768 screen with its taskbar; that a message with
Chinese characters can be typed, Enter and Ctrl+Enter leave the panel open, and its Set
sends the frame the Linux screenctl makes of that text, decoded byte-exact; that the table
of Set presses both front ends run (tests/panel_model/front_end_cases.json) sends each
case's frame, decoded byte-exact with its checksum and pacing, and the status line says
what the case says; that a long text at 600 baud shows a progress window whose Cancel stops
the send after the piece on the line, as many bytes as the status line says; that a typed
tcp:// port name reaches a virtual screen listening on the network; that Escape
with unsent text asks (and answering no keeps the panel), and that Escape with no unsent
text closes it. A PNG too large for the screen goes into the picture message through the
import window (Fit): the preview lights its dots and Set sends exactly them, decoded
byte-exact; a fast drag across the preview lights every dot between the pointer's
positions, and that goes out too. Open profile… fills the controls from a profile file,
Save profile… writes the same file back, and Send all sends what the Linux screenctl apply
sends of it, frame for frame. At 100 % and 125 % scaling the panel fits the screen, and in
both languages every caption shows whole: none cut, none broken inside a word.

The panel's status line and previews are drawn by wine inside its own windows, which X
tools cannot read: winpanel_probe.exe reads and sets its controls from another wine
process. Uses its own Xvfb, window manager and wine prefix (WINEPREFIX_DIR), and ends only
what it started.

Usage: winpanel_desktop_test.py --probe PROBE_EXE --linux-build DIR --cases JSON
                                SCREENSETUP_EXE WINEPREFIX_DIR
Exit 0 passed, 1 failed, 77 skipped (wine, Xvfb, openbox, xdotool, x11-utils or the Linux
build's virtual-screen and screenctl missing).
"""
import argparse
import json
import os
import re
import select
import shutil
import subprocess
import sys
import tempfile
import struct
import time
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "panel"))
from panel_desktop_test import LIMIT, SCREEN, TITLE, Desktop, wait_for  # noqa: E402

# Control identifiers (winapp/resource.h, the same as the Qt panel's).
MESSAGE = 1005
SET_TEXT_MESSAGE = 1020
STATUS = 1205
TEXT_PREVIEW_INFO = 1201
PORT = 1001
START_SIMULATION = 1022
STOP_SIMULATION = 1024
IMPORT_PICTURE = 1091
PICTURE_PREVIEW = 1202
SET_PICTURE_MESSAGE = 1021
SPACING = 1032
SET_CLOCK = 1018
DATE = 1014
OPEN_PROFILE = 1120
SAVE_PROFILE = 1121
SEND_ALL = 1122
LANGUAGE = 1113
SCREEN_PORT_GROUP = 1048
SCROLL_SPEED_LABEL = 1060
LIT_DOT = (255, 64, 32)  # the colour of a lit dot in the previews
LINE_600_8N1 = {"baud": 600, "data_bits": 8, "parity": "none", "stop_bits": 1}


class Screen:
    """The Linux virtual screen on a pseudo-terminal, its decoded frames one JSON line each."""

    def __init__(self, program, folder=None):
        # On a pseudo-terminal, or given no folder, listening on a free local TCP port.
        where = (["--announce", os.path.join(folder, "announce")] if folder
                 else ["--listen", "127.0.0.1:0"])
        self.process = subprocess.Popen([program, "--headless"] + where,
                                        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        first = self.process.stdout.readline().decode().strip()
        self.device = first.rsplit(" ", 1)[-1]  # "/dev/pts/3", "tcp://127.0.0.1:40000"
        self.buffered = b""

    def next_event(self, timeout):
        deadline = time.monotonic() + timeout
        while b"\n" not in self.buffered:
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([self.process.stdout], [], [], left)[0]:
                return None
            chunk = os.read(self.process.stdout.fileno(), 65536)
            if not chunk:
                return None
            self.buffered += chunk
        line, self.buffered = self.buffered.split(b"\n", 1)
        return json.loads(line)

    def close(self):
        self.process.terminate()
        self.process.wait(timeout=10)


class WinePanel:
    def __init__(self, desktop, program, probe, prefix, com1):
        self.desktop = desktop
        self.probe_program = probe
        self.env = dict(desktop.env, WINEPREFIX=prefix, WINEDEBUG="-all",
                        WINEDLLOVERRIDES="mscoree,mshtml=")
        if not os.path.exists(os.path.join(prefix, "system.reg")):
            subprocess.run(["wineboot", "-i"], env=self.env, timeout=180,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        # A link in dosdevices alone is reset by wine; the registry entry holds.
        subprocess.run(["wine", "reg", "add", "HKLM\\Software\\Wine\\Ports", "/v", "COM1",
                        "/t", "REG_SZ", "/d", com1, "/f"], env=self.env, timeout=60,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        subprocess.run(["wineserver", "-k"], env=self.env, timeout=30)
        subprocess.run(["wineserver", "-w"], env=self.env, timeout=30)
        self.program = program
        self.process = desktop.start(["wine", program], env=self.env)

    def set_dpi(self, dpi, start=True):
        """Wine's screen scaling (96 = 100 %), then the panel anew."""
        subprocess.run(["wine", "reg", "add", "HKCU\\Control Panel\\Desktop", "/v", "LogPixels",
                        "/t", "REG_DWORD", "/d", str(dpi), "/f"], env=self.env, timeout=60,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        subprocess.run(["wineserver", "-k"], env=self.env, timeout=30)
        subprocess.run(["wineserver", "-w"], env=self.env, timeout=30)
        if start:
            self.process = self.desktop.start(["wine", self.program], env=self.env)

    def probe(self, *args):
        result = subprocess.run(["wine", self.probe_program] + [str(a) for a in args],
                                env=self.env, capture_output=True, timeout=60)
        return result.stdout.decode("utf-8", errors="replace")

    def text(self, control):
        return self.probe("text", control).rstrip("\n")

    def windows(self):
        return self.desktop.windows(0, f"^{TITLE}$")

    def click(self, control):
        x, y, width, height = (int(v) for v in self.probe("rect", control).split())
        self.desktop.xdotool("mousemove", str(x + width // 2), str(y + height // 2), "click", "1")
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

    def press(self, button):
        """Presses a Set button and waits for the status line the send leaves (the status
        says "sending … to …" while it is on its way)."""
        self.probe("set", STATUS, "")
        self.click(button)

        def ended():
            status = self.text(STATUS)
            return status if status and not status.startswith("sending ") else None
        return wait_for(ended, timeout=60, step=0.5) or ""

    def enabled(self, control):
        return self.probe("enabled", control).strip() == "1"

    def stop(self):
        # The prefix's own wineserver ends every process of this prefix, and only those.
        subprocess.run(["wineserver", "-k"], env=self.env, timeout=30)


def check_frame(check, name, event, expected_hex):
    """The screen decoded exactly the frame expected, whole, paced and at 600 baud 8N1."""
    if not check(event is not None, f"{name}: the virtual screen decoded a frame"):
        return
    check(event.get("kind") == "command" and event.get("checksum_ok") is True,
          f"{name}: a command with a good checksum ({event.get('kind')})")
    check(event.get("hex") == expected_hex,
          f"{name}: decoded {event.get('hex')}" + ("" if event.get("hex") == expected_hex
                                                    else f", expected {expected_hex}"))
    check(event.get("pacing") == "ok", f"{name}: pacing {event.get('pacing')}")


def check_cases(panel, screen, cases, check):
    """The table both front ends run: each Set's frame decoded byte-exact, or nothing sent
    for a refused value, and the status line as the case says."""
    for case in cases:
        name = case["name"]
        for control, value in case["set"].items():
            if isinstance(value, bool):
                panel.probe("check", control, int(value))
            else:
                panel.probe("set", control, value)
        status = panel.press(case["press"])
        if case["frame"]:
            check_frame(check, name, screen.next_event(30), case["frame"])
        else:
            event = screen.next_event(3)
            check(event is None, f"{name}: nothing sent ({event and event.get('hex')})")
        check(status.startswith(case["status"]), f"{name}: status {status!r}")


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
    """The picture message frame of the dots lit(column, row), as hex: a lit dot is a 1
    bit, the column's rows 0-7 in its first byte (row 0 lowest), rows 8-15 in its second."""
    payload = bytearray(128)
    for column in range(64):
        for row in range(16):
            if lit(column, row):
                payload[2 * column + row // 8] |= 1 << (row % 8)
    frame = b"\xff\xff\xff\x82\x00\x88" + bytes(payload) + b"\x00"
    return " ".join(f"{byte:02X}" for byte in frame + bytes([sum(frame) % 256]))


def frame_dots(hex_text):
    """The lit dots of a picture message frame given as hex, as (column, row)."""
    payload = bytes.fromhex(hex_text or "")[6:134]
    if len(payload) != 128:
        return set()
    return {(column, row) for column in range(64) for row in range(16)
            if payload[2 * column + row // 8] >> (row % 8) & 1}


def lit_pixels(desktop, place):
    """How many pixels of a place on the screen (x y w h) show a lit dot's colour."""
    x, y, width, height = place
    raw = subprocess.run(["import", "-window", "root", "-crop", f"{width}x{height}+{x}+{y}",
                          "-depth", "8", "rgb:-"], env=desktop.env, capture_output=True,
                         timeout=30).stdout
    lit = bytes(LIT_DOT)
    return sum(1 for at in range(0, len(raw) - 2, 3) if raw[at:at + 3] == lit)


def check_picture_import(panel, desktop, screen, folder, check):
    """A 128 x 32 PNG into the picture message: the import window offers Fit, OK takes it,
    the preview lights its dots and Set sends exactly them. Then a fast drag across the
    preview, reported far apart, lights every dot between, and Set sends that line."""
    png = os.path.join(folder, "pattern.png")
    write_png(png, 128, 32, lambda x, y: picture_dots(x // 2, y // 2))
    preview = tuple(int(v) for v in panel.probe("rect", PICTURE_PREVIEW).split())
    dark_pixels = lit_pixels(desktop, preview)
    panels = panel.windows()
    panel.click(IMPORT_PICTURE)
    chooser = wait_for(lambda: desktop.xdotool("getactivewindow") not in [""] + panels,
                       timeout=20)
    if not check(bool(chooser), "Import opens a file dialog"):
        return
    time.sleep(1.0)
    desktop.xdotool("key", "--clearmodifiers", "ctrl+a")
    desktop.xdotool("type", "--delay", "40", "Z:" + png.replace("/", "\\"))
    desktop.xdotool("key", "Return")
    importing = wait_for(lambda: desktop.windows(0, "^Import picture$"), timeout=20)
    if not check(bool(importing), "a picture too large as it is opens the import window"):
        return
    time.sleep(1.0)
    if os.environ.get("WINPANEL_SHOT_IMPORT"):
        desktop.x11("import", "-window", "root", os.environ["WINPANEL_SHOT_IMPORT"])
    panel.keys(importing[0], "Return")  # OK, with Fit ticked
    wait_for(lambda: not desktop.windows(0, "^Import picture$"), timeout=10)
    status = wait_for(lambda: panel.text(STATUS), timeout=10, step=0.5) or ""
    check(status == "imported pattern.png", f"import: status {status!r}")
    time.sleep(0.5)
    lit_dots = sum(1 for c in range(64) for r in range(16) if picture_dots(c, r))
    shown = lit_pixels(desktop, preview)
    # At 3 pixels a dot, each lit dot is a square of 2 x 2 lit pixels.
    check(dark_pixels == 0 and shown >= 4 * lit_dots,
          f"the preview lights the imported dots ({shown} pixels for {lit_dots} dots)")
    status = panel.press(SET_PICTURE_MESSAGE)
    event = screen.next_event(60)
    expected = picture_frame(picture_dots)
    check_frame(check, "imported PNG", event, expected)
    if event and event.get("hex") != expected:
        print(f"     dots that differ: {sorted(frame_dots(event.get('hex')) ^ frame_dots(expected))[:8]}")
    check(status.startswith("picture message sent (136 bytes) to COM1"),
          f"imported PNG: status {status!r}")

    # The picture went out and the preview keeps it: a drag draws on it. Along the
    # middle of the preview, reported every 40 pixels (13 dots).
    x, y, width, height = preview
    middle = y + height // 2 - 2
    desktop.xdotool("mousemove", str(x + 24), str(middle))
    desktop.xdotool("mousedown", "1")
    for at in range(x + 24, x + width - 24, 40):
        desktop.xdotool("mousemove", str(at), str(middle))
        time.sleep(0.1)
    desktop.xdotool("mousemove", str(x + width - 24), str(middle))
    desktop.xdotool("mouseup", "1")
    time.sleep(0.3)
    panel.press(SET_PICTURE_MESSAGE)
    event = screen.next_event(60)
    dots = frame_dots(event.get("hex") if event else "")
    before = {(c, r) for c in range(64) for r in range(16) if picture_dots(c, r)}
    drawn = dots - before
    rows = sorted({row for _, row in drawn})
    span = (min(c for c, _ in drawn), max(c for c, _ in drawn)) if drawn else (0, -1)
    whole = (before <= dots and len(rows) == 1 and span[1] - span[0] >= 40 and
             all((c, rows[0]) in dots for c in range(span[0], span[1] + 1)))
    check(whole, f"a fast drag lights every dot on its way, on the picture that went out: "
          f"{len(drawn)} new dots in rows {rows}, columns {span[0]}-{span[1]}, "
          f"{len(before - dots)} of the picture lost")


def check_network_port(panel, virtual_screen, check):
    """A typed tcp:// name: the clock goes to a screen on the network, decoded byte-exact."""
    listening = Screen(virtual_screen)
    try:
        if not check(listening.device.startswith("tcp://"),
                     f"a screen listens on {listening.device}"):
            return
        panel.probe("set", PORT, listening.device)
        panel.probe("set", 1014, "14-05-06")
        panel.probe("set", 1013, "12:30:45")
        status = panel.press(1018)
        event = listening.next_event(30)
        check(event is not None and event.get("hex") == "FF FF FF 88 00 0D 0E 05 06 0C 1E 2D 02"
              and event.get("checksum_ok") is True,
              f"typed {listening.device}: decoded {event and event.get('hex')}")
        check(status.startswith(f"clock sent (13 bytes) to {listening.device}"),
              f"typed {listening.device}: status {status!r}")
    finally:
        panel.probe("set", PORT, "COM1")
        listening.close()


def check_cancel(panel, window, screen, check):
    """A long text at 600 baud: the progress window comes, and its Cancel stops the send
    after the piece on the line, short of the whole frame; the screen got as many bytes as
    the status line says."""
    panel.probe("set", "1002", "600")
    panel.probe("set", MESSAGE, "0123456789 " * 40)
    panel.probe("set", STATUS, "")
    panel.click(SET_TEXT_MESSAGE)
    status = panel.text(STATUS)
    check(status == "sending text message to COM1…", f"the send shows at once: {status!r}")
    check(not panel.enabled(SET_CLOCK) and not panel.enabled(OPEN_PROFILE),
          "every button waits while the send is on its way")
    progress = wait_for(lambda: [w for w in panel.windows() if w != window], timeout=10)
    check(bool(progress), "a long send shows a progress window")
    if not progress:
        return
    panel.keys(progress[0], "Return")  # Cancel has the focus
    ended = wait_for(lambda: panel.windows() == [window], timeout=30)
    check(panel.enabled(SET_CLOCK) and not panel.enabled(STOP_SIMULATION),
          "after the send every button has its own state back")
    status = wait_for(lambda: panel.text(STATUS), timeout=30, step=0.5) or ""
    said = re.match(r"text message cancelled after ([\d,]+) of ([\d,]+) bytes", status)
    check(bool(ended) and said is not None, f"Cancel: the status says {status!r}")
    event = screen.next_event(30)
    check(event is not None and event.get("kind") == "error",
          f"Cancel: the screen saw a cut frame ({event and event.get('kind')})")
    if said and event:
        sent, whole = (int(said[i].replace(",", "")) for i in (1, 2))
        check(0 < sent < whole and event.get("length") == sent,
              f"Cancel: {sent} of {whole} bytes said, {event.get('length')} arrived")


def check_simulator(panel, screen, screenctl, check):
    """Start streams the weight indicator's frames to COM1 and the status line says so;
    Stop ends the run and the status line counts the frames."""
    expected = subprocess.run([screenctl, "frame", "indicator", "--protocol", "0", "--reading",
                               "0"], capture_output=True, timeout=60).stdout.decode().strip()
    panel.probe("set", STATUS, "")
    panel.click(START_SIMULATION)
    status = wait_for(lambda: panel.text(STATUS), timeout=30, step=0.5) or ""
    check(status == "weight simulator streaming to COM1", f"simulator: status {status!r}")
    frames = [screen.next_event(30) for _ in range(3)]
    check(all(f is not None and f.get("kind") == "indicator" and f.get("hex") == expected
              for f in frames),
          f"simulator: three frames decoded as {expected}: {[f and f.get('hex') for f in frames]}")
    panel.click(STOP_SIMULATION)
    ended = wait_for(lambda: re.fullmatch(r"sent (\d+) frames? to COM1", panel.text(STATUS)),
                     timeout=30, step=0.5)
    check(ended is not None and int(ended[1]) >= 3,
          f"simulator: Stop ends the run, the status counts it: {panel.text(STATUS)!r}")
    while screen.next_event(3) is not None:
        pass  # the frames of the run still on their way


def choose_file(panel, desktop, button, path):
    """Presses a button that opens a file dialog (or calls button to open it) and gives
    the dialog a path; the status line it leaves."""
    panels = panel.windows()
    panel.probe("set", STATUS, "")
    if callable(button):
        button()
    else:
        panel.click(button)
    chooser = wait_for(lambda: desktop.xdotool("getactivewindow") not in [""] + panels,
                       timeout=20)
    if not chooser:
        return None
    time.sleep(1.0)
    desktop.xdotool("key", "--clearmodifiers", "ctrl+a")
    desktop.xdotool("type", "--delay", "40", "Z:" + path.replace("/", "\\"))
    desktop.xdotool("key", "Return")
    return wait_for(lambda: panel.text(STATUS), timeout=20, step=0.5) or ""


def check_message_file(panel, desktop, window, screenctl, fonts, folder, check):
    """Ctrl+S in the message edit saves the message to a file, Ctrl+O loads it back, and
    the text preview counts the loaded text's frame."""
    def keys(*keys):
        def press():
            panel.click(MESSAGE)
            panel.keys(window, *keys)
        return press
    message = os.path.join(folder, "message.txt")
    panel.probe("set", MESSAGE, "Load me\\nagain")
    status = choose_file(panel, desktop, keys("ctrl+s"), message)
    check(status == "saved message.txt", f"Ctrl+S: status {status!r}")
    panel.probe("set", MESSAGE, "")
    status = choose_file(panel, desktop, keys("ctrl+o"), message)
    check(status == "loaded message.txt" and panel.text(MESSAGE) == "Load me\r\nagain",
          f"Ctrl+O: status {status!r}, message {panel.text(MESSAGE)!r}")
    expected = subprocess.run([screenctl, "frame", "text", "--fonts", fonts, "--text",
                               "Load me\r\nagain"], capture_output=True, timeout=60)
    counted = f"frame of {len(expected.stdout.split()):,} bytes"
    preview = panel.text(TEXT_PREVIEW_INFO)
    check(preview.startswith(counted), f"the preview counts the loaded text: {preview!r}")


def check_profiles(panel, desktop, screen, virtual_screen, screenctl, folder, check):
    """Open profile… fills the controls from a profile, Save profile… writes the same file
    back, and Send all puts every group on the screen in the order the Linux screenctl
    apply sends them, byte for byte, the link settings last."""
    start = subprocess.run([screenctl, "profile", "new"], capture_output=True, timeout=60)
    text = start.stdout.decode()
    text = re.sub(r"(?m)^baud = \d+    #", "baud = 600    #", text)
    for old, new in (('rule = "pc"    # the PC\'s time when sent; "fixed" takes date and time\n',
                      'rule = "fixed"    # "pc" sends the PC\'s time when sent\n'
                      'date = "26-12-17"    # yy-mm-dd\ntime = "08:30:00"    # hh:mm:ss\n'),
                     ("spacing = 64    #", "spacing = 12    #")):
        check(old in text, f"screenctl profile new holds {old!r}")
        text = text.replace(old, new)
    text = re.sub(r'(?m)^text = ".*"$', lambda _: 'text = "Profile\\r\\nTest"', text)
    profile = os.path.join(folder, "site.toml")
    with open(profile, "w", encoding="utf-8") as out:
        out.write(text)

    # A message changed since it went out would make Open profile ask first (the
    # workflow table checks that question): the empty message goes out before it.
    panel.probe("set", MESSAGE, "")
    panel.press(SET_TEXT_MESSAGE)
    screen.next_event(30)
    status = choose_file(panel, desktop, OPEN_PROFILE, profile)
    if not check(status == "loaded site.toml", f"Open profile: status {status!r}"):
        return
    check((panel.text(MESSAGE), panel.text(SPACING), panel.text(DATE)) ==
          ("Profile\r\nTest", "12", "26-12-17"),
          f"Open profile fills the controls: {panel.text(MESSAGE)!r}, spacing "
          f"{panel.text(SPACING)!r}, date {panel.text(DATE)!r}")

    saved = os.path.join(folder, "saved.toml")
    status = choose_file(panel, desktop, SAVE_PROFILE, saved)
    check(status == "saved saved.toml", f"Save profile: status {status!r}")
    written = b""
    if os.path.exists(saved):
        with open(saved, "rb") as back:
            written = back.read()
    check(written == text.encode(), "Save profile writes back the file it opened, byte for byte")

    # What the Linux screenctl sends of the same profile, to a screen of its own.
    with tempfile.TemporaryDirectory() as other_dir:
        os.chmod(other_dir, 0o700)
        other = Screen(virtual_screen, other_dir)
        try:
            subprocess.run([screenctl, "apply", profile, "--port", other.device],
                           capture_output=True, timeout=120)
            expected = [other.next_event(30) for _ in range(8)]
        finally:
            other.close()
    expected = [event and event.get("hex") for event in expected]
    check(all(expected), f"screenctl apply sends 8 frames: {len(list(filter(None, expected)))}")

    status = panel.press(SEND_ALL)
    sent = [screen.next_event(60) for _ in range(8)]
    for number, (event, hex_text) in enumerate(zip(sent, expected), 1):
        check_frame(check, f"Send all, frame {number}", event, hex_text)
    total = sum(len(hex_text.split()) for hex_text in expected if hex_text)
    check(status == f"all sent (8 parts, {total:,} bytes) to COM1", f"Send all: status {status!r}")


def check_captions(panel, dpi, check):
    """Every fixed caption of the panel (labels, group captions, check boxes, radio and
    push buttons) shows whole in both languages: the probe measures each in the panel's
    font against its control, and finds where the drawn lines break. A negative room is
    how many pixels of it are cut; "broken" a line broken inside a word."""
    scale = f"{dpi * 100 // 96} %"
    for language, item, marker in (("English", "English", "Screen Communication Settings"),
                                   ("Chinese", "中文", "大屏幕通讯设置")):
        if panel.text(SCREEN_PORT_GROUP) != marker:
            panel.probe("set", LANGUAGE, item)
        if not check(wait_for(lambda: panel.text(SCREEN_PORT_GROUP) == marker, timeout=30),
                     f"at {scale} the panel shows {language}"):
            continue
        rooms = []
        for line in panel.probe("labels").splitlines():
            control, wide, high, drawn, text = line.split(" ", 4)
            rooms.append((int(control), int(wide), int(high), drawn, text))
        measured = {room[0] for room in rooms}
        check(len(rooms) >= 40 and {SCREEN_PORT_GROUP, SCROLL_SPEED_LABEL} <= measured,
              f"at {scale}, {language}: the probe measures {len(rooms)} captions")
        cut = [f"{text!r} ({wide} px wide, {high} px high, {drawn})"
               for _, wide, high, drawn, text in rooms
               if wide < 0 or high < 0 or drawn != "whole"]
        if rooms:
            tightest = min(rooms, key=lambda room: room[1])
            print(f"     at {scale}, {language}: least room {tightest[1]} px, {tightest[4]!r}")
        check(not cut, f"at {scale}, {language}: every caption shows whole"
              + (": cut " + "; ".join(cut) if cut else ""))


def check_scaling(panel, desktop, dpi, check):
    """The panel at a Windows scaling (wine's LogPixels): it still fits the screen with a
    taskbar, and every caption shows whole in both languages. Leaves wine at its own 96."""
    panel.set_dpi(dpi)
    shown = wait_for(panel.windows, timeout=90)
    if check(bool(shown), f"the panel shows at {dpi * 100 // 96} % scaling"):
        time.sleep(1.0)
        frame = desktop.geometry(shown[0])
        check(0 <= frame["X"] and frame["WIDTH"] <= LIMIT[0] and 0 <= frame["Y"] and
              frame["Y"] + frame["HEIGHT"] <= LIMIT[1],
              f"at {dpi * 100 // 96} % the whole panel fits {SCREEN[0]} x {SCREEN[1]} with a "
              f"taskbar: {frame['WIDTH']} x {frame['HEIGHT']} at {frame['X']},{frame['Y']}")
        if os.environ.get("WINPANEL_SHOT_SCALED"):
            desktop.x11("import", "-window", "root", os.environ["WINPANEL_SHOT_SCALED"])
        check_captions(panel, dpi, check)
    panel.stop()
    panel.set_dpi(96, start=False)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--probe", required=True)
    parser.add_argument("--linux-build", required=True)
    parser.add_argument("--cases", required=True)
    parser.add_argument("program")
    parser.add_argument("prefix")
    arguments = parser.parse_args()
    for tool in ("wine", "wineserver", "Xvfb", "openbox", "xdotool", "xwininfo", "xprop"):
        if shutil.which(tool) is None:
            print(f"skipped: {tool} is not installed")
            return 77
    virtual_screen = os.path.join(arguments.linux_build, "tools/virtual-screen/virtual-screen")
    screenctl = os.path.join(arguments.linux_build, "tools/screenctl/screenctl")
    for program in (virtual_screen, screenctl):
        if not os.access(program, os.X_OK):
            print(f"skipped: no {program} (scripts/test-windows builds it)")
            return 77
    program, prefix = os.path.abspath(arguments.program), os.path.abspath(arguments.prefix)
    fonts = os.path.join(os.path.dirname(program), "fonts")
    with open(arguments.cases, encoding="utf-8") as table:
        cases = json.load(table)["cases"]
    failures = []

    def check(condition, what):
        print(("ok   " if condition else "FAIL ") + what, flush=True)
        if not condition:
            failures.append(what)
        return condition

    desktop = Desktop()
    panel = None
    screen = None
    with tempfile.TemporaryDirectory() as runtime_dir:
        os.chmod(runtime_dir, 0o700)
        try:
            screen = Screen(virtual_screen, runtime_dir)
            if not check(screen.device.startswith("/dev/pts/"),
                         f"the virtual screen is on {screen.device}"):
                return 1
            desktop.open(runtime_dir)
            panel = WinePanel(desktop, program, os.path.abspath(arguments.probe), prefix,
                              screen.device)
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

            # A typed message with both kinds of line break.
            panel.click(MESSAGE)
            panel.type(window, "ab")
            panel.keys(window, "Return")
            panel.type(window, "c")
            panel.keys(window, "ctrl+Return")
            panel.type(window, "d")
            check(panel.windows() == [window],
                  "Enter and Ctrl+Enter in the message edit leave the panel open, asking nothing")
            check(panel.text(MESSAGE) == "ab\r\nc\r\nd",
                  f"the message is kept as typed: {panel.text(MESSAGE)!r}")
            # Chinese characters: xdotool types a character beyond the keyboard's keys by
            # mapping a spare key for the moment, which wine reads too late as often as
            # not, so they are put in by the probe and the last letter typed after them.
            panel.probe("set", MESSAGE, "ab字幕\\nc\\n")
            panel.keys(window, "ctrl+End")
            panel.type(window, "d")
            typed = "ab字幕\r\nc\r\nd"
            check(panel.text(MESSAGE) == typed, f"the message holds {panel.text(MESSAGE)!r}")
            expected = subprocess.run([screenctl, "frame", "text", "--fonts", fonts, "--text",
                                       typed], capture_output=True, timeout=60)
            expected_hex = expected.stdout.decode().strip()
            size = len(expected_hex.split())
            check(expected.returncode == 0 and size > 7,
                  f"screenctl frames the typed text: {size} bytes")
            counted = f"frame of {size:,} bytes"
            wait_for(lambda: panel.text(TEXT_PREVIEW_INFO).startswith(counted), timeout=5)
            preview = panel.text(TEXT_PREVIEW_INFO)
            check(preview.startswith(counted),
                  f"the text preview counts the frame: {preview!r}")
            status = panel.press(SET_TEXT_MESSAGE)
            check_frame(check, "typed message", screen.next_event(60), expected_hex)
            check(status.startswith(f"text message sent ({size:,} bytes) to COM1"),
                  f"typed message: status {status!r}")

            check_message_file(panel, desktop, window, screenctl, fonts, runtime_dir, check)

            ports = panel.probe("items", PORT).splitlines()
            print(f"     port list: {ports[:2]} ... {ports[28:]}")
            check(ports[:30] == [f"COM{n}" for n in range(1, 31)],
                  "the port selector lists COM1 ... COM30 first")

            check_cases(panel, screen, cases, check)
            check_picture_import(panel, desktop, screen, runtime_dir, check)
            check_network_port(panel, virtual_screen, check)
            check_cancel(panel, window, screen, check)
            check_simulator(panel, screen, screenctl, check)
            check_profiles(panel, desktop, screen, virtual_screen, screenctl, runtime_dir, check)

            if os.environ.get("WINPANEL_SHOT"):
                desktop.x11("import", "-window", "root", os.environ["WINPANEL_SHOT"])
            panel.click(MESSAGE)
            panel.type(window, "e")  # unsent, whatever went out before
            panel.keys(window, "Escape")
            asked = wait_for(lambda: len(panel.windows()) == 2, timeout=10)
            check(bool(asked), "Escape with unsent text asks before closing")
            if asked:
                question = [w for w in panel.windows() if w != window][0]
                panel.keys(question, "Return")  # No, the question's default
                wait_for(lambda: len(panel.windows()) == 1, timeout=10)
                check(panel.windows() == [window], "answering no keeps the panel")

            # The empty message goes out, so nothing typed is unsent.
            panel.probe("set", MESSAGE, "")
            panel.press(SET_TEXT_MESSAGE)
            screen.next_event(30)
            panel.keys(window, "Escape")
            closed = wait_for(lambda: not panel.windows(), timeout=15)
            check(bool(closed), "Escape with no unsent text closes the panel without asking")
            for dpi in (96, 120):
                check_scaling(panel, desktop, dpi, check)
        finally:
            if panel is not None:
                panel.stop()
            desktop.close()
            if screen is not None:
                screen.close()
    if failures:
        print(f"{len(failures)} check(s) failed")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
