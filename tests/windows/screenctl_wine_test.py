#!/usr/bin/env python3
"""screenctl.exe under wine, held against the Linux programs.

1. Frames: `screenctl.exe frame ...` and `bitmap ...` print the same bytes, say the same
   on stderr and exit with the same code as the Linux `screenctl` for a table of cases
   covering every command (Chinese text arguments included, BMP and PNG pictures).
2. Sending: the Linux `virtual-screen --headless` on a pseudo-terminal, COM1 mapped to it
   in wine's registry, and `screenctl.exe send` of every command and `simulate --frames 5`:
   each frame decoded byte for byte as the Linux build makes it, at 600 baud 8N1, with
   pacing "ok"; Ctrl-C stops a long send after the piece on the line (exit 130).
   Profiles: `profile new` prints what the Linux build prints; `apply PROFILE --port COM1`
   sends the same frames, decoded byte for byte, as the Linux `apply` sends to a Linux
   virtual screen on TCP, and leaves the screen in the same state (`--state`); Ctrl-C
   stops an apply after the piece on the line (exit 130, "cancelled at"). A screen that
   stopped reading (COM1 on a pseudo-terminal nobody reads, filled until it takes
   nothing): Ctrl-C ends a send and an apply whose first write waits on it (exit 130,
   nothing sent) at once, rather than the write timing out.
3. Network: `virtual-screen --headless --listen` on a free local TCP port and
   `screenctl.exe send ... --port tcp://127.0.0.1:PORT` (Winsock): each frame decoded byte
   for byte as the Linux build makes it; `apply` of the profile to it and to an address
   where nothing listens: eight frames whole and paced "ok", the other screen refused.

Runs in the wine prefix scripts/test-windows hands over, else in one of its own inside the
Windows build (tests/windows/wine_prefix.py), and ends only the processes it started.

Usage: screenctl_wine_test.py LINUX_BUILD WINDOWS_BUILD
Exit 0 passed, 1 failed.
"""
import json
import os
import re
import select
import signal
import struct
import subprocess
import sys
import tempfile
import time
import tty
import zlib

from wine_prefix import end_server, prefix_env, restart_server, start_server

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL: " + what, flush=True)
    return condition


def bmp(path, width, height, lit):
    """A 24-bit BMP, bottom row first; lit(x, y) pixels black, the rest white."""
    row = (width * 3 + 3) & ~3
    pixels = b""
    for y in reversed(range(height)):
        line = b"".join(b"\x00\x00\x00" if lit(x, y) else b"\xff\xff\xff" for x in range(width))
        pixels += line + b"\x00" * (row - width * 3)
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    with open(path, "wb") as out:
        out.write(header + info + pixels)


def png(path, width, height, lit):
    """An 8-bit RGBA PNG; lit pixels black, a transparent band on the right."""
    raw = b""
    for y in range(height):
        raw += b"\x00"
        for x in range(width):
            if x >= width - 8:
                raw += b"\x00\x00\x00\x00"
            else:
                raw += b"\x00\x00\x00\xff" if lit(x, y) else b"\xff\xff\xff\xff"

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" +
                  chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
                  chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def run(command, env=None, timeout=120):
    result = subprocess.run(command, capture_output=True, env=env, timeout=timeout)
    return result.returncode, result.stdout, result.stderr


def main():
    linux, windows = (os.path.abspath(p) for p in sys.argv[1:3])
    screenctl = os.path.join(linux, "tools/screenctl/screenctl")
    virtual_screen = os.path.join(linux, "tools/virtual-screen/virtual-screen")
    exe = os.path.join(windows, "tools/screenctl/screenctl.exe")
    env = prefix_env(windows, "wineprefix-e2e")
    wine = ["wine", exe]
    start_server(env)

    work = tempfile.mkdtemp(prefix="screensetup-wine-")
    pattern = lambda x, y: (x * 3 + y * 5) % 7 < 3
    small_bmp = os.path.join(work, "picture.bmp")
    small_png = os.path.join(work, "picture.png")
    large_bmp = os.path.join(work, "large.bmp")
    bmp(small_bmp, 64, 16, pattern)
    png(small_png, 64, 16, pattern)
    bmp(large_bmp, 128, 32, pattern)
    os.chdir(work)  # no font files here: both take the fonts beside the program

    # --- the same frames ---
    cases = [
        ["frame", "link", "--screen-baud", "4", "--screen-parity", "2"],
        ["frame", "link", "--screen-baud", "-1", "--screen-parity", "-1"],
        ["frame", "clock", "--date", "26-12-15", "--time", "10:04:05"],
        ["frame", "clock", "--date", "26-13-15", "--time", "10:04:05"],
        ["frame", "mode", "--speed", "3", "--delay", "1", "--unit", "0", "--spacing", "32",
         "--direction", "1", "--show-date", "--show-time", "--show-calendar"],
        ["frame", "mode", "--speed", "9"],
        ["frame", "language", "0"],
        ["frame", "language", "1"],
        ["frame", "text", "--text", "Hello 你好 Ü"],
        ["frame", "text", "--text", "称重 显示屏 0123456789 kg"],
        ["frame", "picture"],
        ["frame", "picture", "--picture", small_bmp],
        ["frame", "picture", "--picture", small_png, "--contrast", "40", "--fineness", "2"],
        ["frame", "picture", "--picture", large_bmp],
        ["frame", "picture", "--picture", os.path.join(work, "absent.bmp")],
        ["frame", "logo", "--mode", "0"],
        ["frame", "logo", "--mode", "2", "--picture", small_bmp],
        ["frame", "no-signal", "--mode", "1"],
        ["frame", "no-signal", "--mode", "3", "--picture", small_png],
        ["frame", "indicator", "--protocol", "1", "--reading", "2"],
        ["frame", "indicator", "--protocol", "9", "--reading", "2"],
        ["bitmap", small_bmp, "--preview"],
        ["bitmap", small_png],
        ["bitmap", large_bmp],
    ]
    for case in cases:
        expected = run([screenctl] + case)
        got = run(wine + case, env=env)
        name = " ".join(case)
        check(got[0] == expected[0], f"{name}: exit {got[0]}, Linux {expected[0]}")
        check(got[1] == expected[1], f"{name}: stdout {got[1][:200]!r}, Linux {expected[1][:200]!r}")
        check(got[2] == expected[2], f"{name}: stderr {got[2][:200]!r}, Linux {expected[2][:200]!r}")
    print(f"frames: {len(cases)} cases compared", flush=True)

    code, out, _ = run(wine + ["ports"], env=env)
    check(code == 0 and out.split(b"\n")[0] == b"COM1\t\\\\.\\COM1",
          f"ports: exit {code}, {out[:80]!r}")

    # --- sending to COM1 ---
    com1_state = os.path.join(work, "com1-state.toml")
    screen = subprocess.Popen([virtual_screen, "--headless", "--announce",
                               os.path.join(work, "announce"), "--state", com1_state],
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    try:
        first = screen.stdout.readline().decode().strip()
        device = first.rsplit(" ", 1)[-1]
        if not check(device.startswith("/dev/pts/"), f"virtual screen: {first!r}"):
            return 1
        run(["wine", "reg", "add", "HKLM\\Software\\Wine\\Ports", "/v", "COM1", "/t", "REG_SZ",
             "/d", device, "/f"], env=env)
        restart_server(env)
        buffered = b""

        def next_event(deadline):
            nonlocal buffered
            while b"\n" not in buffered:
                left = deadline - time.monotonic()
                if left <= 0 or not select.select([screen.stdout], [], [], left)[0]:
                    return None
                chunk = os.read(screen.stdout.fileno(), 65536)
                if not chunk:
                    return None
                buffered += chunk
            line, buffered = buffered.split(b"\n", 1)
            return json.loads(line)

        def decoded(name, expected_hex, count=1):
            deadline = time.monotonic() + 60
            seen = 0
            while seen < count:
                event = next_event(deadline)
                if not check(event is not None, f"{name}: nothing decoded (seen {seen})"):
                    return
                check(event.get("hex") == expected_hex,
                      f"{name}: decoded {event.get('hex')}, Linux frame {expected_hex}")
                if event.get("kind") == "command":
                    check(event.get("checksum_ok") is True, f"{name}: checksum")
                check(event.get("line") == {"baud": 600, "data_bits": 8, "parity": "none",
                                            "stop_bits": 1},
                      f"{name}: line {event.get('line')}")
                check(event.get("pacing") == "ok", f"{name}: pacing {event.get('pacing')}")
                seen += 1

        sends = [case for case in cases
                 if case[0] == "frame" and case[1] != "indicator" and run([screenctl] + case)[0] == 0]
        kinds = set()
        for case in sends:
            expected = run([screenctl] + case)[1].decode().strip()
            code, out, err = run(wine + ["send", case[1], "--port", "COM1"] + case[2:], env=env)
            name = "send " + " ".join(case[1:])
            if check(code == 0, f"{name}: exit {code}: {err.decode(errors='replace')}"):
                decoded(name, expected)
                kinds.add(case[1])
        check(kinds == {"link", "clock", "mode", "language", "text", "picture", "logo",
                        "no-signal"}, f"commands sent: {sorted(kinds)}")
        expected = run([screenctl, "frame", "indicator", "--protocol", "0", "--reading", "1"])[1]
        code, out, err = run(wine + ["simulate", "--port", "COM1", "--protocol", "0", "--reading",
                                     "1", "--frames", "5"], env=env)
        if check(code == 0, f"simulate: exit {code}: {err.decode(errors='replace')}"):
            decoded("simulate", expected.decode().strip(), count=5)
        print(f"sends: {len(sends)} commands and 5 simulator frames decoded", flush=True)

        # A profile: the Windows build's `profile new` is the Linux build's, and applied to
        # COM1 it gives the frames and the state the Linux build's apply gives a screen on
        # TCP. A fixed clock makes the clock frame the same on both.
        code, startup, err = run(wine + ["profile", "new"], env=env)
        check(code == 0 and startup == run([screenctl, "profile", "new"])[1],
              f"profile new: exit {code}, {startup[:200]!r} {err!r}")
        text = startup.decode()
        for old, new in (('rule = "pc"', 'rule = "fixed"\ndate = "27-01-31"\ntime = "12:34:56"'),
                         ("scroll_seconds = 2", "scroll_seconds = 5"),
                         ("spacing = 64", "spacing = 9"),
                         ('language = "English"', 'language = "Chinese"')):
            check(old in text, f"profile new: no {old!r}")
            text = text.replace(old, new, 1)
        text = re.sub(r'(?m)^text = .*$', 'text = "称重 OK"', text, count=1)
        profile = os.path.join(work, "shop.toml")
        with open(profile, "w", encoding="utf-8") as f:
            f.write(text)
        linux_state = os.path.join(work, "linux-state.toml")
        reference = subprocess.Popen([virtual_screen, "--headless", "--listen", "127.0.0.1:0",
                                      "--state", linux_state],
                                     stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        try:
            url = reference.stdout.readline().decode().strip().rsplit(" ", 1)[-1]
            code, out, err = run([screenctl, "apply", profile, "--port", url])
            check(code == 0, f"Linux apply: exit {code}: {err!r}")
            expected_hexes, pending = [], b""
            deadline = time.monotonic() + 60
            while len(expected_hexes) < 8:
                left = deadline - time.monotonic()
                if left <= 0 or not select.select([reference.stdout], [], [], left)[0]:
                    break
                chunk = os.read(reference.stdout.fileno(), 65536)
                if not chunk:
                    break
                *lines, pending = (pending + chunk).split(b"\n")
                expected_hexes += [json.loads(line).get("hex") for line in lines]
        finally:
            reference.terminate()
            reference.wait(timeout=10)
        code, out, err = run(wine + ["apply", profile, "--port", "COM1"], env=env)
        if check(code == 0 and out.startswith(b"COM1: sent (8 parts, "),
                 f"apply: exit {code}, {out!r}, {err!r}"):
            for i, expected in enumerate(expected_hexes):
                decoded(f"apply part {i + 1}", expected)
            check(len(expected_hexes) == 8, f"Linux apply: {len(expected_hexes)} frames")
            with open(linux_state, "rb") as f:
                wanted = f.read()
            deadline = time.monotonic() + 10
            while True:
                with open(com1_state, "rb") as f:
                    state = f.read()
                if state == wanted or time.monotonic() > deadline:
                    break
                time.sleep(0.2)
            check(state == wanted, f"apply: state {state[:300]!r}, Linux {wanted[:300]!r}")
        print("profile: profile new and apply to COM1 compared", flush=True)

        # Ctrl-C (wine hands SIGINT to the console as CTRL_C_EVENT) stops a long send after
        # the piece on the line: the screen gets whole pieces only, as many bytes as said.
        long_text = "一二三四五六七八九十" * 3
        sender = subprocess.Popen(wine + ["send", "text", "--port", "COM1", "--text", long_text],
                                  stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env)
        time.sleep(6)  # wine's start and the first piece of 256 bytes at 600 baud
        sender.send_signal(signal.SIGINT)
        _, err = sender.communicate(timeout=60)
        said = re.fullmatch(rb"cancelled after (\d+) of (\d+) bytes\n", err)
        if check(sender.returncode == 130 and said is not None,
                 f"cancel: exit {sender.returncode}, {err!r}"):
            sent, whole = int(said[1]), int(said[2])
            check(0 < sent < whole, f"cancel: {sent} of {whole} bytes")
            event = next_event(time.monotonic() + 30)
            check(event is not None and event.get("kind") == "error" and
                  event.get("length") == sent, f"cancel: the screen saw {event}")

        # Ctrl-C stops an apply the same way: the screen named, the part it stopped at.
        with open(profile, "w", encoding="utf-8") as f:
            f.write(re.sub(r'(?m)^text = .*$', f'text = "{long_text}"', text, count=1))
        applier = subprocess.Popen(wine + ["apply", profile, "--port", "COM1"],
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env)
        time.sleep(8)  # wine's start, the clock and mode frames, into the message
        applier.send_signal(signal.SIGINT)
        out, err = applier.communicate(timeout=60)
        check(applier.returncode == 130 and out.startswith(b"COM1: cancelled at "),
              f"apply cancel: exit {applier.returncode}, {out!r}, {err!r}")
    finally:
        screen.terminate()
        screen.wait(timeout=10)
        restart_server(env)

    # --- a screen that stopped reading: every write waits on the device ---
    master, slave = os.openpty()
    try:
        tty.setraw(slave)
        os.set_blocking(slave, False)

        def fill():
            refused = 0
            while refused < 3:  # full once it still takes nothing a moment later
                try:
                    os.write(slave, bytes(4096))
                    refused = 0
                except BlockingIOError:
                    refused += 1
                    time.sleep(0.05)

        run(["wine", "reg", "add", "HKLM\\Software\\Wine\\Ports", "/v", "COM1", "/t", "REG_SZ",
             "/d", os.ttyname(slave), "/f"], env=env)
        restart_server(env)
        # Ctrl-C comes once wine has started the program (a fraction of a second with its
        # server running) and its first write waits, well before that write would time
        # out (3 s and 34 ms a byte at 600 baud: 7.6 s for the logo, 3.4 s for the clock).
        for name, args, said, wait in (
                ("stuck send", ["send", "logo", "--mode", "1"], b"cancelled after 0 of 136 bytes\n",
                 4.0),
                ("stuck apply", ["apply", profile],
                 b"COM1: cancelled at clock: cancelled after 0 of 13 bytes\n", 2.0)):
            fill()  # again: closing the port after a cancel discards what it held
            sender = subprocess.Popen(wine + args + ["--port", "COM1"], stdout=subprocess.PIPE,
                                      stderr=subprocess.PIPE, env=env)
            time.sleep(wait)
            signalled = time.monotonic()
            sender.send_signal(signal.SIGINT)
            out, err = sender.communicate(timeout=60)
            took = time.monotonic() - signalled
            check(sender.returncode == 130 and out + err == said,
                  f"{name}: exit {sender.returncode} after {took:.2f} s, {out!r}, {err!r}")
            # The write is cancelled, not waited out (its time-out is seconds): one piece
            # at 600 baud takes 2.1 s, and nothing of it goes.
            check(took < 2.6, f"{name}: ended {took:.2f} s after Ctrl-C")
            print(f"{name}: exit {sender.returncode} {took:.2f} s after Ctrl-C", flush=True)
    finally:
        os.close(master)
        os.close(slave)
        restart_server(env)

    # --- sending to a screen on the network ---
    listener = subprocess.Popen([virtual_screen, "--headless", "--listen", "127.0.0.1:0"],
                                stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    try:
        first = listener.stdout.readline().decode().strip()
        url = first.rsplit(" ", 1)[-1]
        if check(url.startswith("tcp://127.0.0.1:"), f"listening screen: {first!r}"):
            for case in (["language", "1"], ["text", "--text", "Hello 你好 Ü"]):
                expected = run([screenctl, "frame"] + case)[1].decode().strip()
                code, _, err = run(wine + ["send", case[0], "--port", url] + case[1:], env=env)
                name = "send over tcp " + " ".join(case)
                if not check(code == 0, f"{name}: exit {code}: {err.decode(errors='replace')}"):
                    continue
                ready = select.select([listener.stdout], [], [], 60)[0]
                line = listener.stdout.readline() if ready else b""
                event = json.loads(line) if line else {}
                check(event.get("hex") == expected and event.get("checksum_ok") is True,
                      f"{name}: decoded {event.get('hex')}, Linux frame {expected}")
            # A profile applied to the screen and to an address where nothing listens: the
            # Windows build serves both on its event loop (WSAPoll); the one screen takes
            # every part whole and paced, the other is reported refused.
            refused = "tcp://127.0.0.1:1"
            code, out, err = run(wine + ["apply", profile, "--port", url, "--port", refused],
                                 env=env)
            check(code == 4 and (url + ": sent (8 parts, ").encode() in out
                  and (refused + ": failed at ").encode() in out,
                  f"apply over tcp: exit {code}, {out!r}, {err!r}")
            events, pending = [], b""
            deadline = time.monotonic() + 60
            while len(events) < 8:
                left = deadline - time.monotonic()
                if left <= 0 or not select.select([listener.stdout], [], [], left)[0]:
                    break
                chunk = os.read(listener.stdout.fileno(), 65536)
                if not chunk:
                    break
                *lines, pending = (pending + chunk).split(b"\n")
                events += [json.loads(line) for line in lines]
            check(len(events) == 8 and all(e.get("checksum_ok") is True and
                                           e.get("pacing") == "ok" for e in events),
                  f"apply over tcp: {len(events)} frames: {events}")
    finally:
        listener.terminate()
        listener.wait(timeout=10)
        end_server(env)

    print("screenctl_wine_test: " + ("passed" if not failures else f"{len(failures)} failures"))
    return 0 if not failures else 1


if __name__ == "__main__":
    sys.exit(main())
