#!/usr/bin/env python3
"""How `screenctl apply` serves many screens at once.

Starts SCREENS headless virtual screens listening on TCP, then applies the start-up profile
(`screenctl profile new`) to one of them and to all of them at once (--parallel SCREENS),
RUNS times each, at BAUD. The line time and the pauses the screen needs bound each screen's
time, so all of them together should take little more than one: prints the medians and
their ratio (goal <= 1.1), and screenctl's peak resident memory for 1, 10 and all screens
with what each further screen adds.
usage: fleet_timing.py BUILD_DIR [RUNS] [SCREENS] [BAUD]
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time

build = os.path.abspath(sys.argv[1])
runs = int(sys.argv[2]) if len(sys.argv) > 2 else 3
screens = int(sys.argv[3]) if len(sys.argv) > 3 else 50
baud = sys.argv[4] if len(sys.argv) > 4 else "38400"
screen_program = f"{build}/tools/virtual-screen/virtual-screen"
screenctl = f"{build}/tools/screenctl/screenctl"


def start_screen(folder, number):
    """A listening screen and its port name. Its output goes to a file, so that printing
    never waits for a slow reader."""
    output = os.path.join(folder, f"screen-{number}")
    with open(output, "wb") as sink:
        child = subprocess.Popen([screen_program, "--headless", "--listen", "127.0.0.1:0"],
                                 stdout=sink, stderr=subprocess.DEVNULL)
    while True:
        line = open(output, "rb").readline().decode()
        if line.endswith("\n"):
            return child, line.strip().rsplit(" ", 1)[-1]
        time.sleep(0.01)


def apply(profile, ports):
    """Wall seconds and peak resident kilobytes of one `screenctl apply`."""
    args = [screenctl, "apply", profile, "--baud", baud, "--parallel", str(len(ports))]
    for port in ports:
        args += ["--port", port]
    began = time.monotonic()
    child = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    _, status, usage = os.wait4(child.pid, 0)
    took = time.monotonic() - began
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"apply failed: {child.stderr.read().decode()}")
    return took, usage.ru_maxrss


with tempfile.TemporaryDirectory() as folder:
    profile = os.path.join(folder, "start-up.toml")
    with open(profile, "wb") as out:
        out.write(subprocess.run([screenctl, "profile", "new"], check=True,
                                 capture_output=True).stdout)
    started = [start_screen(folder, n) for n in range(screens)]
    ports = [port for _, port in started]
    try:
        one = [apply(profile, ports[:1]) for _ in range(runs)]
        many = [apply(profile, ports) for _ in range(runs)]
        tenth = apply(profile, ports[:10])
    finally:
        for child, _ in started:
            child.terminate()
        for child, _ in started:
            child.wait()

one_time = statistics.median(t for t, _ in one)
many_time = statistics.median(t for t, _ in many)
one_rss = statistics.median(m for _, m in one)
many_rss = statistics.median(m for _, m in many)
rows = [
    (f"apply, 1 screen at {baud} baud", f"{one_time:.3f} s", ""),
    (f"apply, {screens} screens at once", f"{many_time:.3f} s", ""),
    (f"  {screens} screens / 1 screen", f"{many_time / one_time:.3f}", "<= 1.1"),
    ("screenctl peak memory, 1 screen", f"{one_rss / 1024:.1f} MB", ""),
    ("  10 screens", f"{tenth[1] / 1024:.1f} MB", ""),
    (f"  {screens} screens", f"{many_rss / 1024:.1f} MB", ""),
    ("  each further screen adds", f"{(many_rss - one_rss) / (screens - 1):.0f} KB", ""),
]
for name, value, goal in rows:
    print(f"{name:40} {value:>12} {goal}")
