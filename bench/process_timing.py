#!/usr/bin/env python3
"""Start-up time and peak memory of the programs, as a user runs them.

The panel's figure is the time from starting the process to its first frame rendered to a
PNG (`--screenshot`, offscreen) and its exit: an upper bound of start-to-shown. Peak memory
is the largest resident set of each run (wait4's ru_maxrss). Prints medians.
usage: process_timing.py BUILD_DIR [RUNS]
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time

build = os.path.abspath(sys.argv[1])
runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
env = dict(os.environ, QT_QPA_PLATFORM="offscreen")


def measure(args, **kwargs):
    """Wall seconds and peak resident KiB of one run."""
    start = time.monotonic()
    child = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                             env=env, **kwargs)
    _, status, usage = os.wait4(child.pid, 0)
    took = time.monotonic() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"{args[0]} failed with {status}")
    return took, usage.ru_maxrss


def median_of(args, **kwargs):
    results = [measure(args, **kwargs) for _ in range(runs)]
    return statistics.median(r[0] for r in results), statistics.median(r[1] for r in results)


with tempfile.TemporaryDirectory() as folder:
    shot = os.path.join(folder, "panel.png")
    panel_s, panel_kib = median_of([f"{build}/app/screensetup", "--screenshot", shot])
    text = "Weigh station 3 " * 255  # 4,080 characters
    text_s, text_kib = median_of([f"{build}/tools/screenctl/screenctl", "frame", "text",
                                  "--text", text], cwd=folder)

print(f"{'panel start to first frame shown':40} {panel_s * 1000:9.0f} ms {'<= 500 ms':>10}")
print(f"{'panel peak memory':40} {panel_kib / 1024:9.1f} MiB")
print(f"{'screenctl frame text (4,080 chars)':40} {text_s * 1000:9.0f} ms")
print(f"{'screenctl peak memory':40} {text_kib / 1024:9.1f} MiB")
