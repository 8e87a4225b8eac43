#!/usr/bin/env python3
"""The real panel on a real X desktop: Xvfb at laptop size, a window manager, and keys
typed with xdotool, as an operator types them.

Checks that the panel opens at its natural size (that of its --screenshot picture, nothing
to scroll) on a 1366 x 768 screen with its title bar on it; that at 125 % scaling, where
the whole panel is too large for that screen, the window lies on the screen with the
message box in view; that a language change keeps the window's place and size (growing
only where the new texts need more room); that Enter in the port selector and in the
message edit leaves the panel open, and that Escape with typed message text asks before
closing; given the virtual-screen program too, that
--demo puts the virtual screen where it covers nothing of the panel and lies whole on
the screen, and leaves the keyboard with the panel, and that both windows fit, in English
and in Chinese, a 1366 x 768 screen at 100 % and 125 % scaling and a 1280 x 720 screen.
Starts its own Xvfb on a free display and its own window manager for each screen, and
ends only the processes it started, by their PIDs.

Usage: panel_desktop_test.py SCREENSETUP [VIRTUAL_SCREEN]
Exit 0 passed, 1 failed, 77 skipped (Xvfb, openbox, xdotool or x11-utils missing).
"""
import os
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time

TITLE = "Screen Settings 2.0"
TITLE_CHINESE = "点阵大屏幕显示设置 2.0"
SCREEN = (1366, 768)
LIMIT = (1340, 700)
# The screens --demo's two windows fit: width, height and Qt's scale factor.
FITS = [((1366, 768), 1.0), ((1366, 768), 1.25), ((1280, 720), 1.0)]


def free_display():
    for number in range(90, 400):
        if not os.path.exists(f"/tmp/.X11-unix/X{number}") and not os.path.exists(
                f"/tmp/.X{number}-lock"):
            return number
    raise RuntimeError("no free X display number")


def wait_for(condition, timeout=15.0, step=0.1):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        result = condition()
        if result:
            return result
        time.sleep(step)
    return None


class Desktop:
    def __init__(self, screen=SCREEN, scale=None):
        self.started = []  # our processes, ended in reverse order
        self.display = None
        self.env = None
        self.screen = screen
        self.scale = scale  # QT_SCALE_FACTOR for the programs started here

    def start(self, args, stderr=subprocess.DEVNULL, **kwargs):
        process = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=stderr, **kwargs)
        self.started.append(process)
        return process

    def open(self, runtime_dir):
        number = free_display()
        self.display = f":{number}"
        self.start(["Xvfb", self.display, "-screen", "0",
                    f"{self.screen[0]}x{self.screen[1]}x24", "-nolisten", "tcp"])
        if not wait_for(lambda: os.path.exists(f"/tmp/.X11-unix/X{number}")):
            raise RuntimeError("Xvfb did not start")
        self.env = dict(os.environ, DISPLAY=self.display, QT_QPA_PLATFORM="xcb",
                        XDG_RUNTIME_DIR=runtime_dir, LANG="C.UTF-8")
        self.env.pop("WAYLAND_DISPLAY", None)
        if self.scale is not None:
            self.env["QT_SCALE_FACTOR"] = str(self.scale)
        # Under AddressSanitizer, strict string checks flag libxkbcommon-x11 itself: it
        # hands strndup a length that runs past its reply buffer, though a NUL ends the
        # name before that. Later options win, so every other check stays as the build set.
        if "ASAN_OPTIONS" in self.env:
            self.env["ASAN_OPTIONS"] += ":strict_string_checks=0"
        self.start(["openbox", "--sm-disable"], env=self.env)
        time.sleep(1.0)  # the window manager takes over the root window

    def xdotool(self, *args):
        return self.x11("xdotool", *args).strip()

    def windows(self, pid, title=TITLE):
        args = ["search", "--onlyvisible"] + (["--pid", str(pid)] if pid else [])
        found = self.xdotool(*args, "--name", title)
        return found.split() if found else []

    def x11(self, *args):
        """What an X client program prints; empty when it fails."""
        result = subprocess.run(list(args), env=self.env, capture_output=True, text=True,
                                timeout=30)
        return result.stdout if result.returncode == 0 else ""

    def geometry(self, window):
        """The window on the screen with the window manager's frame: title bar and borders
        included. (xdotool's getwindowgeometry puts a framed window a title bar too low.)"""
        values = {}
        names = {"Absolute upper-left X": "X", "Absolute upper-left Y": "Y",
                 "Width": "WIDTH", "Height": "HEIGHT"}
        for line in self.x11("xwininfo", "-id", window).splitlines():
            key, _, value = line.strip().partition(":")
            if key in names:
                values[names[key]] = int(value)
        extents = self.x11("xprop", "-id", window, "_NET_FRAME_EXTENTS").partition("=")[2]
        left, right, top, bottom = ([int(v) for v in extents.split(",")]
                                    if extents.strip() else [0, 0, 0, 0])
        if len(values) == 4:
            values["X"] -= left
            values["Y"] -= top
            values["WIDTH"] += left + right
            values["HEIGHT"] += top + bottom
        return values

    def title(self, window):
        """The window's title. (xdotool's search by name matches a Chinese title against
        any title.)"""
        found = self.x11("xprop", "-id", window, "_NET_WM_NAME").partition("=")[2].strip()
        return found[1:-1] if len(found) >= 2 and found[0] == found[-1] == '"' else found

    def client(self, window):
        """The window's own area, without the window manager's frame."""
        values = {}
        for line in self.x11("xwininfo", "-id", window).splitlines():
            key, _, value = line.strip().partition(":")
            if key in ("Width", "Height"):
                values[key.upper()] = int(value)
        return values

    def settled(self, *windows, still=0.3, timeout=5.0):
        """Waits until the windows have kept their places and sizes for STILL seconds (the
        window manager has placed them, or a window has refitted itself)."""
        last, since = None, time.monotonic()
        end = since + timeout
        while time.monotonic() < end:
            now = [self.geometry(w) for w in windows]
            if now != last:
                last, since = now, time.monotonic()
            elif time.monotonic() - since >= still:
                return True
            time.sleep(0.05)
        return False

    def close(self):
        for process in reversed(self.started):
            if process.poll() is None:
                process.send_signal(signal.SIGTERM)
                try:
                    process.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()


def overlap(a, b):
    return (a["X"] < b["X"] + b["WIDTH"] and b["X"] < a["X"] + a["WIDTH"] and
            a["Y"] < b["Y"] + b["HEIGHT"] and b["Y"] < a["Y"] + a["HEIGHT"])


def check_demo(desktop, program, virtual_screen, runtime_dir, check, output):
    demo = desktop.start([program, "--demo", "--virtual-screen", virtual_screen],
                         env=desktop.env, cwd=runtime_dir, stderr=output)
    shown = wait_for(lambda: desktop.windows(demo.pid) and desktop.windows(0, "virtual-screen on"),
                     timeout=30)
    if not shown:
        check(False, "--demo shows the panel and the virtual screen")
        return
    panel_window = desktop.windows(demo.pid)[0]
    desktop.settled(panel_window, desktop.windows(0, "virtual-screen on")[0])
    panel = desktop.geometry(panel_window)
    screen = desktop.geometry(desktop.windows(0, "virtual-screen on")[0])
    print(f"     --demo: panel at {panel['X']},{panel['Y']}, {panel['WIDTH']} x "
          f"{panel['HEIGHT']}; virtual screen at {screen['X']},{screen['Y']}, "
          f"{screen['WIDTH']} x {screen['HEIGHT']}")
    check(not overlap(panel, screen), "--demo: the virtual screen covers nothing of the panel")
    check(0 <= screen["X"] and screen["X"] + screen["WIDTH"] <= SCREEN[0] and
          0 <= screen["Y"] and screen["Y"] + screen["HEIGHT"] <= SCREEN[1],
          "--demo: the whole virtual screen window is on the screen")
    # Keys typed at once reach the panel, not the virtual screen that opened beside it:
    # Escape closes the panel (nothing typed yet), which ends the demo.
    check(desktop.xdotool("getactivewindow") == panel_window,
          "--demo: the panel has the keyboard at start")
    desktop.xdotool("key", "--clearmodifiers", "Escape")
    check(wait_for(lambda: demo.poll() is not None, timeout=10) is not None and
          demo.returncode == 0, "--demo: Escape at start closes the panel and the demo")


def png_size(path):
    """Width and height from a PNG file's header."""
    with open(path, "rb") as png:
        header = png.read(24)
    return struct.unpack(">II", header[16:24]) if header[12:16] == b"IHDR" else None


def natural_sizes(desktop, program, runtime_dir):
    """The whole panel's size in each language, in the screen's pixels: its --screenshot
    pictures, drawn on the same display at the same scale."""
    sizes = {}
    for language in ("en", "zh"):
        picture = os.path.join(runtime_dir, f"natural-{language}.png")
        subprocess.run([program, "--screenshot", picture, "--language", language],
                       env=desktop.env, cwd=runtime_dir, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=60, check=False)
        sizes[language] = png_size(picture) if os.path.exists(picture) else None
    return sizes


def check_fit(desktop, program, runtime_dir, check, output):
    """The panel started on the desktop: its window at its natural size where the screen
    holds that, else on the screen with the message box in view; a language change and
    back keeps its place and never shrinks it."""
    where = f"{desktop.screen[0]} x {desktop.screen[1]} at {round((desktop.scale or 1) * 100)} %"
    natural = natural_sizes(desktop, program, runtime_dir)
    if None in natural.values():
        check(False, f"{where}: --screenshot draws the panel in both languages")
        return
    panel = desktop.start([program], env=desktop.env, cwd=runtime_dir, stderr=output)
    try:
        shown = wait_for(lambda: desktop.windows(panel.pid), timeout=30)
        if not shown:
            check(False, f"{where}: the panel shows its window")
            return
        window = shown[0]
        desktop.xdotool("windowactivate", "--sync", window)
        desktop.settled(window)
        frame = desktop.geometry(window)
        own = desktop.client(window)
        print(f"     {where}: natural size {natural['en'][0]} x {natural['en'][1]} (Chinese "
              f"{natural['zh'][0]} x {natural['zh'][1]}); window {own['WIDTH']} x "
              f"{own['HEIGHT']}, with its frame at {frame['X']},{frame['Y']}, "
              f"{frame['WIDTH']} x {frame['HEIGHT']}")
        check(within(frame, desktop.screen), f"{where}: the window lies whole on the screen")
        borders = (frame["WIDTH"] - own["WIDTH"], frame["HEIGHT"] - own["HEIGHT"])
        fits = (natural["en"][0] + borders[0] <= desktop.screen[0] and
                natural["en"][1] + borders[1] <= desktop.screen[1])
        if fits:
            check((own["WIDTH"], own["HEIGHT"]) == natural["en"],
                  f"{where}: the window opens at the panel's natural size, nothing to scroll")

        # The language selector has the keyboard at start: Up chooses Chinese, Down
        # English. Each goes to COM1 and relabels the panel, which keeps its place and
        # size, growing only where the new texts need more room.
        for key, language, title in (("Up", "zh", TITLE_CHINESE), ("Down", "en", TITLE)):
            before = desktop.geometry(window)
            desktop.xdotool("key", "--clearmodifiers", key)
            if not wait_for(lambda: desktop.title(window) == title, timeout=15):
                check(False, f"{where}: the panel changes to {language}")
                return
            desktop.settled(window)
            after = desktop.geometry(window)
            own = desktop.client(window)
            print(f"     {where}, {language}: window {own['WIDTH']} x {own['HEIGHT']}, with "
                  f"its frame at {after['X']},{after['Y']}, {after['WIDTH']} x {after['HEIGHT']}")
            check(after["X"] == before["X"] and after["Y"] == before["Y"] and
                  after["WIDTH"] >= before["WIDTH"] and after["HEIGHT"] >= before["HEIGHT"],
                  f"{where}, {language}: the language change neither moves nor shrinks the window")
            if fits:
                check(own["WIDTH"] >= natural[language][0] and
                      own["HEIGHT"] >= natural[language][1],
                      f"{where}, {language}: the whole panel still shows, nothing to scroll")

        # The message box stands at the top of the right-hand column, in view: clicked
        # there and typed into, the panel asks about the typed text at Escape.
        desktop.xdotool("mousemove", "--window", window, str(own["WIDTH"] - 260), "150",
                        "click", "1")
        time.sleep(0.3)
        desktop.xdotool("type", "--delay", "20", "hello")
        time.sleep(0.3)
        desktop.xdotool("key", "--clearmodifiers", "Escape")
        asked = wait_for(lambda: len(desktop.windows(panel.pid)) == 2, timeout=5)
        check(bool(asked), f"{where}: the message box is in view without scrolling")
    finally:
        if panel.poll() is None:
            panel.send_signal(signal.SIGTERM)
            panel.wait(timeout=10)


def within(window, screen):
    return (0 <= window["X"] and window["X"] + window["WIDTH"] <= screen[0] and
            0 <= window["Y"] and window["Y"] + window["HEIGHT"] <= screen[1])


def check_demo_fits(program, virtual_screen, check, output):
    """--demo on each screen of FITS: the panel and the virtual screen lie whole on the
    screen and apart, before and after the panel changes to Chinese."""
    for screen, scale in FITS:
        where = f"{screen[0]} x {screen[1]} at {round(scale * 100)} %"
        desktop = Desktop(screen, scale)
        with tempfile.TemporaryDirectory() as runtime_dir:
            os.chmod(runtime_dir, 0o700)
            try:
                desktop.open(runtime_dir)
                demo = desktop.start([program, "--demo", "--virtual-screen", virtual_screen],
                                     env=desktop.env, cwd=runtime_dir, stderr=output)
                if not wait_for(lambda: desktop.windows(demo.pid) and
                                desktop.windows(0, "virtual-screen on"), timeout=30):
                    check(False, f"{where}: --demo shows the panel and the virtual screen")
                    continue
                window = desktop.windows(demo.pid)[0]
                desktop.settled(window, desktop.windows(0, "virtual-screen on")[0])
                before = None
                for language, title in (("English", TITLE), ("Chinese", TITLE_CHINESE)):
                    if language == "Chinese":
                        # The language selector has the keyboard: Up chooses Chinese, which
                        # goes to the virtual screen, and the panel relabels itself.
                        desktop.xdotool("key", "--clearmodifiers", "Up")
                        if not wait_for(lambda: desktop.title(window) == title, timeout=10):
                            check(False, f"{where}: the panel changes to Chinese")
                            break
                        desktop.settled(window, desktop.windows(0, "virtual-screen on")[0])
                    panel = desktop.geometry(window)
                    shown = desktop.geometry(desktop.windows(0, "virtual-screen on")[0])
                    print(f"     {where}, {language}: panel at {panel['X']},{panel['Y']}, "
                          f"{panel['WIDTH']} x {panel['HEIGHT']}; virtual screen at "
                          f"{shown['X']},{shown['Y']}, {shown['WIDTH']} x {shown['HEIGHT']}")
                    check(within(panel, screen) and within(shown, screen) and
                          not overlap(panel, shown),
                          f"{where}, {language}: both windows lie whole on the screen, apart")
                    if before is not None:
                        check(panel["X"] == before["X"] and panel["Y"] == before["Y"] and
                              panel["WIDTH"] >= before["WIDTH"] and
                              panel["HEIGHT"] >= before["HEIGHT"],
                              f"{where}, {language}: the panel neither moves nor shrinks")
                    before = panel
            finally:
                desktop.close()


def main():
    if len(sys.argv) not in (2, 3):
        print(__doc__, file=sys.stderr)
        return 2
    for tool in ("Xvfb", "openbox", "xdotool", "xwininfo", "xprop"):
        if shutil.which(tool) is None:
            print(f"skipped: {tool} is not installed (scripts/setup-deps)")
            return 77
    failures = []

    def check(condition, what):
        print(("ok   " if condition else "FAIL ") + what)
        if not condition:
            failures.append(what)

    desktop = Desktop()
    panel_output = None
    with tempfile.TemporaryDirectory() as runtime_dir:
        os.chmod(runtime_dir, 0o700)
        try:
            desktop.open(runtime_dir)
            program = os.path.abspath(sys.argv[1])
            # What the panels print (a sanitizer's report, say) is shown when a check fails.
            panel_output = open(os.path.join(runtime_dir, "panel.log"), "w+")
            check_fit(desktop, program, runtime_dir, check, panel_output)
            scaled = Desktop(SCREEN, 1.25)
            try:
                scaled.open(runtime_dir)
                check_fit(scaled, program, runtime_dir, check, panel_output)
            finally:
                scaled.close()
            panel = desktop.start([program], env=desktop.env, cwd=runtime_dir,
                                  stderr=panel_output)
            shown = wait_for(lambda: desktop.windows(panel.pid), timeout=30)
            if not shown:
                check(False, "the panel shows its window")
                return 1
            window = shown[0]
            desktop.xdotool("windowactivate", "--sync", window)
            time.sleep(0.5)

            g = desktop.geometry(window)
            print(f"     panel at {g.get('X')},{g.get('Y')}, {g.get('WIDTH')} x {g.get('HEIGHT')}")
            check(g.get("WIDTH", 1e9) <= LIMIT[0] and g.get("HEIGHT", 1e9) <= LIMIT[1],
                  f"the panel is at most {LIMIT[0]} x {LIMIT[1]}")
            check(g.get("Y", -1) >= 0 and g.get("Y", 0) + g.get("HEIGHT", 0) <= SCREEN[1],
                  "the panel lies within the screen's height")

            # The focus starts on the language selector; Tab leads along the top line's
            # profile buttons to the port selector.
            for _ in range(4):
                desktop.xdotool("key", "--clearmodifiers", "Tab")
            desktop.xdotool("type", "--delay", "20", "/dev/ttyUSB9")
            desktop.xdotool("key", "--clearmodifiers", "Return")
            time.sleep(1.0)
            check(panel.poll() is None and len(desktop.windows(panel.pid)) == 1,
                  "Enter in the port selector leaves the panel open, asking nothing")

            # The message edit: the tall edit at the top of the right-hand column.
            g = desktop.geometry(window)
            desktop.xdotool("mousemove", "--window", window, str(g["WIDTH"] - 260), "150",
                            "click", "1")
            time.sleep(0.3)
            desktop.xdotool("type", "--delay", "20", "hello")
            desktop.xdotool("key", "--clearmodifiers", "Return")
            desktop.xdotool("type", "--delay", "20", "world")
            time.sleep(0.5)
            check(panel.poll() is None and len(desktop.windows(panel.pid)) == 1,
                  "Enter in the message edit leaves the panel open")

            desktop.xdotool("key", "--clearmodifiers", "Escape")
            asked = wait_for(lambda: len(desktop.windows(panel.pid)) == 2, timeout=5)
            check(bool(asked) and panel.poll() is None,
                  "Escape with typed message text asks before closing")
            if asked:
                desktop.xdotool("key", "--clearmodifiers", "Escape")  # Cancel: stay
                time.sleep(1.0)
                check(panel.poll() is None and len(desktop.windows(panel.pid)) == 1,
                      "answering Cancel keeps the panel open")
            if len(sys.argv) == 3:
                panel.send_signal(signal.SIGTERM)
                panel.wait(timeout=10)
                check_demo(desktop, program, os.path.abspath(sys.argv[2]), runtime_dir, check,
                           panel_output)
                check_demo_fits(program, os.path.abspath(sys.argv[2]), check, panel_output)
        finally:
            desktop.close()
            if panel_output is not None:
                if failures:
                    panel_output.seek(0)
                    sys.stdout.write(panel_output.read()[-20000:])
                panel_output.close()
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
