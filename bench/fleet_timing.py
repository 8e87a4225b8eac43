#!/usr/bin/env python3
"""How `screenctl apply` serves many screens at once.

Starts a light screen stand-in (this script with --stand-in: one process that listens on one
TCP port per screen, decodes each connection's frame, checks its checksum and the pacing of
its pieces as the virtual screen does, and draws nothing), then applies the start-up profile
(`screenctl profile new`) to 1, 100 and 1,000 of its screens at once, RUNS times each, at
BAUD, with screenctl's defaults (no --parallel). Prints, per count, the median wall time and
its ratio to one screen's (goal <= 1.1 at 1,000), screenctl's CPU time (user + system; goal
<= 0.5 s per 100 screens) and peak resident memory (goal <= 100 MB), and how many frames the
stand-in took, with any bad checksum or piece that came too early.
usage: fleet_timing.py BUILD_DIR [RUNS] [COUNTS] [BAUD]      (COUNTS like 1,100,1000)
       fleet_timing.py --stand-in SCREENS BAUD
"""
import os
import resource
import selectors
import socket
import statistics
import subprocess
import sys
import tempfile
import time

# A piece that comes this much early still counts as on time (the virtual screen's slack).
PACING_SLACK = 0.020
TEXT, PICTURE, LOGO, NO_SIGNAL = 0x81, 0x82, 0x89, 0x8A


def pieces(frame):
    """(offset, length, pause after in seconds) of the pieces the sender plans for frame."""
    code = frame[3] if len(frame) > 3 else None
    if code == TEXT:
        return [(at, min(128, len(frame) - at), 0.2) for at in range(0, len(frame), 128)]
    if code in (PICTURE, LOGO, NO_SIGNAL) and len(frame) > 128:
        return [(0, 128, 0.5), (128, len(frame) - 128, 0.5)]
    return [(0, len(frame), 0.0)]


def check(received, arrivals, baud):
    """'ok', 'checksum' or 'too fast' for one connection's bytes and their arrival times."""
    frame = bytes(received)
    if len(frame) < 7 or frame[:3] != b"\xff\xff\xff" or sum(frame[:-1]) % 256 != frame[-1]:
        return "checksum"
    plan = pieces(frame)

    def arrival_of(offset):
        for at, count, when in arrivals:
            if at <= offset < at + count:
                return when
        return None

    for (offset, length, pause), (next_offset, _, _) in zip(plan, plan[1:]):
        needed = length * 10 / baud + pause
        gap = arrival_of(next_offset) - arrival_of(offset)
        if gap + PACING_SLACK < needed:
            return "too fast"
    return "ok"


def stand_in(screens, baud):
    """Listens for screens screens; prints their ports, then serves until stdin ends. A line
    on stdin asks for the verdicts so far, as one line 'ok N checksum N too fast N'."""
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))
    chooser = selectors.DefaultSelector()
    for _ in range(screens):
        listener = socket.socket()
        listener.bind(("127.0.0.1", 0))
        listener.listen(8)
        listener.setblocking(False)
        chooser.register(listener, selectors.EVENT_READ, "listener")
        print(listener.getsockname()[1])
    sys.stdout.flush()
    chooser.register(sys.stdin, selectors.EVENT_READ, "stdin")
    verdicts = {"ok": 0, "checksum": 0, "too fast": 0}
    while True:
        for key, _ in chooser.select():
            if key.data == "stdin":
                if not sys.stdin.readline():
                    return
                print(" ".join(f"{name} {count}" for name, count in verdicts.items()),
                      flush=True)
                verdicts = dict.fromkeys(verdicts, 0)
            elif key.data == "listener":
                connection, _ = key.fileobj.accept()
                connection.setblocking(False)
                chooser.register(connection, selectors.EVENT_READ, (bytearray(), []))
            else:
                received, arrivals = key.data
                chunk = key.fileobj.recv(65536)
                if chunk:
                    arrivals.append((len(received), len(chunk), time.monotonic()))
                    received += chunk
                    continue
                chooser.unregister(key.fileobj)
                key.fileobj.close()
                if received:
                    verdicts[check(received, arrivals, baud)] += 1


def apply(screenctl, profile, ports, baud):
    """Wall seconds, CPU seconds and peak resident kilobytes of one `screenctl apply`."""
    args = [screenctl, "apply", profile, "--baud", baud]
    for port in ports:
        args += ["--port", f"tcp://127.0.0.1:{port}"]
    began = time.monotonic()
    child = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    _, status, usage = os.wait4(child.pid, 0)
    took = time.monotonic() - began
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"apply failed: {child.stderr.read().decode()[-2000:]}")
    return took, usage.ru_utime + usage.ru_stime, usage.ru_maxrss


def main():
    build = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    counts = [int(n) for n in (sys.argv[3] if len(sys.argv) > 3 else "1,100,1000").split(",")]
    baud = sys.argv[4] if len(sys.argv) > 4 else "38400"
    screenctl = f"{build}/tools/screenctl/screenctl"
    screens = subprocess.Popen([sys.executable, __file__, "--stand-in", str(max(counts)), baud],
                               stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    ports = [int(screens.stdout.readline()) for _ in range(max(counts))]
    rows = []
    with tempfile.TemporaryDirectory() as folder:
        profile = os.path.join(folder, "start-up.toml")
        with open(profile, "wb") as out:
            out.write(subprocess.run([screenctl, "profile", "new"], check=True,
                                     capture_output=True).stdout)
        try:
            for count in counts:
                results = [apply(screenctl, profile, ports[:count], baud) for _ in range(runs)]
                time.sleep(0.3)  # the last frames reach the stand-in
                screens.stdin.write("report\n")
                screens.stdin.flush()
                rows.append((count, results, screens.stdout.readline().strip()))
        finally:
            screens.stdin.close()
            screens.wait()
    one = statistics.median(took for took, _, _ in rows[0][1])
    print(f"screens  runs  median s  / 1 screen  CPU s (median)  CPU s per 100  peak MB  "
          f"stand-in frames")
    for count, results, verdicts in rows:
        took = statistics.median(t for t, _, _ in results)
        cpu = statistics.median(c for _, c, _ in results)
        peak = statistics.median(m for _, _, m in results) / 1024
        print(f"{count:7}  {len(results):4}  {took:8.3f}  {took / one:10.3f}  {cpu:14.3f}  "
              f"{cpu * 100 / count:13.3f}  {peak:7.1f}  {verdicts}")
    print(f"all times at {baud} baud; goals at 1,000 screens: ratio <= 1.1, <= 0.5 s CPU per "
          f"100 screens, <= 100 MB, every frame ok; load average now {os.getloadavg()[0]:.2f}")


if __name__ == "__main__":
    if sys.argv[1:2] == ["--stand-in"]:
        stand_in(int(sys.argv[2]), int(sys.argv[3]))
    else:
        main()
