#!/usr/bin/env python3
"""How virtual-screen keeps up, as a user runs it.

- SIGTERM while runs of frame headers flood in (headless): time from the signal to the exit.
- In window mode (offscreen): the rate it takes random bytes and protocol-2 indicator
  frames at (the writer blocks once the pseudo-terminal is full, so the writer's rate is
  the reader's), and its share of a core while `screenctl simulate` streams.
Prints medians.
usage: virtual_screen_timing.py BUILD_DIR [RUNS]
"""
import os
import random
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time

build = os.path.abspath(sys.argv[1])
runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
screen_program = f"{build}/tools/virtual-screen/virtual-screen"
screenctl = f"{build}/tools/screenctl/screenctl"
env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
ticks = os.sysconf("SC_CLK_TCK")


def start(folder, *args):
    """The running screen and its device. Its output goes to a file, so that printing
    never waits for a slow reader."""
    output = os.path.join(folder, "output")
    with open(output, "wb") as sink:
        child = subprocess.Popen(
            [screen_program, "--announce", os.path.join(folder, "link"), *args],
            stdout=sink, stderr=subprocess.DEVNULL, env=env)
    while True:
        line = open(output, "rb").readline().decode()
        if line.endswith("\n"):
            return child, line.strip().rsplit(" ", 1)[-1]
        time.sleep(0.01)


def cpu_seconds(pid):
    fields = open(f"/proc/{pid}/stat").read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / ticks


def sigterm_under_flood():
    with tempfile.TemporaryDirectory() as folder:
        child, device = start(folder, "--headless")
        fd = os.open(device, os.O_WRONLY | os.O_NOCTTY | os.O_NONBLOCK)
        headers = bytes([0xFF, 0xFF, 0xFF, 0x81, 0xFF, 0xFF]) * 700
        stop = threading.Event()

        def flood():
            while not stop.is_set():
                try:
                    os.write(fd, headers)
                except BlockingIOError:
                    time.sleep(0.001)
                except OSError:  # the screen has ended and the device with it
                    return
        writer = threading.Thread(target=flood)
        writer.start()
        time.sleep(1.0)
        cpu_before = cpu_seconds(child.pid)
        sent = time.monotonic()
        child.send_signal(signal.SIGTERM)
        _, _, usage = os.wait4(child.pid, 0)
        took = time.monotonic() - sent
        child.returncode = 0
        stop.set()
        writer.join()
        os.close(fd)
        return took, usage.ru_utime + usage.ru_stime - cpu_before


def window_rate(payload, unit):
    """Units per second the window takes payload at."""
    with tempfile.TemporaryDirectory() as folder:
        child, device = start(folder)
        time.sleep(1.0)  # the window is up
        fd = os.open(device, os.O_WRONLY | os.O_NOCTTY)
        began = time.monotonic()
        for at in range(0, len(payload), 4096):
            os.write(fd, payload[at:at + 4096])
        took = time.monotonic() - began
        os.close(fd)
        child.send_signal(signal.SIGTERM)
        child.wait()
        return len(payload) / unit / took


def window_cpu_while_simulating(frames=50):
    with tempfile.TemporaryDirectory() as folder:
        child, device = start(folder)
        time.sleep(1.0)
        before, began = cpu_seconds(child.pid), time.monotonic()
        subprocess.run([screenctl, "simulate", "--port", device, "--protocol", "1", "--reading",
                        "0", "--frames", str(frames), "--baud", "7"], check=True,
                       stdout=subprocess.DEVNULL)
        share = (cpu_seconds(child.pid) - before) / (time.monotonic() - began)
        child.send_signal(signal.SIGTERM)
        child.wait()
        return share


noise = random.Random(7).randbytes(2 * 1024 * 1024)
protocol2 = bytes([0x02, 0x2D, 0x30, 0x20]) + b"0" * 12 + b"\r"
indicator = protocol2 * 20000

# On a loaded machine the wall time is the CPU time stretched by the other work, so
# both are shown: the CPU the screen spends from the signal to its exit, and the wall.
endings = [sigterm_under_flood() for _ in range(runs)]
rows = [
    ("virtual-screen: SIGTERM under flood, wall", statistics.median(
        e[0] for e in endings) * 1000, "ms", "<= 100 ms"),
    ("  CPU from the signal to the exit", statistics.median(
        e[1] for e in endings) * 1000, "ms", ""),
    ("window: random bytes", statistics.median(
        window_rate(noise, 1024) for _ in range(runs)), "KB/s", ">= 100 KB/s"),
    ("window: indicator frames", statistics.median(
        window_rate(indicator, len(protocol2)) for _ in range(runs)), "frames/s", ">= 2,000/s"),
    ("window: CPU while the simulator streams", statistics.median(
        window_cpu_while_simulating() for _ in range(runs)) * 100, "% of a core", "< 10 %"),
]
for name, value, unit, goal in rows:
    print(f"{name:40} {value:10.1f} {unit:12} {goal}")
