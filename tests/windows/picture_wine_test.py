#!/usr/bin/env python3
"""Pictures and file names: screenctl.exe under wine held against the Linux screenctl.

1. Dots: `bitmap FILE --preview`, with and without --fit, for pictures made here (BMP,
   PNG of three kinds, GIF and JPEG; 64 x 16, 30 x 10, 400 x 100 and 640 x 421): the same
   output, exit code and stderr for every BMP, PNG and GIF, so the same dots. A JPEG may
   differ only by the decoders' rounding: its differing dots are counted and bounded.
2. Crafted pictures: a small JPEG claiming 65,500 x 65,500 and a 16-bit 8,192 x 4,096 PNG
   (with --fit) are refused from their headers as the Linux build refuses them, at once.
3. Chinese file names: every option that takes a path (a picture, --fonts, a profile, a
   site file and the profile it names, fontgen's source and --out) given a name with
   Chinese characters works as on Linux.

Usage: picture_wine_test.py LINUX_BUILD WINDOWS_BUILD
Exit 0 passed, 1 failed.
"""
import math
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import zlib

from wine_prefix import end_server, prefix_env, start_server

failures = []

# The most dots of the 1,024 that a JPEG may give differently: the two decoders (Qt's
# libjpeg build and Windows') may round the inverse DCT and colour conversion apart by a
# level, which moves a dot only where a pixel sits at its threshold.
JPEG_DOTS_BOUND = 24


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL: " + what, flush=True)
    return condition


def run(command, env=None, timeout=120):
    result = subprocess.run(command, capture_output=True, env=env, timeout=timeout)
    return result.returncode, result.stdout, result.stderr


def run_measured(command, env):
    """run(), with the peak memory of the program in MB (wine runs the .exe in the
    process it starts)."""
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        process = subprocess.Popen(command, stdout=out, stderr=err, env=env)
        _, status, usage = os.wait4(process.pid, 0)
        out.seek(0)
        err.seek(0)
        return os.waitstatus_to_exitcode(status), out.read(), err.read(), usage.ru_maxrss / 1024


def scene(width, height):
    """Rows of (red, green, blue): dark letter-like strokes with soft edges on a light
    colour gradient, a ring and a dark band, so that the threshold has edges to find at
    every size."""
    rows = []
    for y in range(height):
        v = y / height
        row = []
        for x in range(width):
            u = x / width
            # Strokes: vertical and horizontal bars of glyph-sized cells.
            cx, cy = (u * 12) % 1.0, (v * 2) % 1.0
            stroke = 0.0
            if 0.15 < cx < 0.35 or (0.2 < cy < 0.32 and cx < 0.8) or abs(cx - cy) < 0.08:
                stroke = 1.0
            ring = abs(math.hypot(u - 0.7, (v - 0.5) * height / width * 3) - 0.18)
            stroke = max(stroke, max(0.0, 1.0 - ring * 25))
            if 0.82 < v < 0.9:
                stroke = max(stroke, 0.6)
            base = (200 + 50 * u, 230 - 60 * v, 180 + 60 * (1 - u) * v)
            row.append(tuple(int(max(0, min(255, c * (1 - 0.85 * stroke)))) for c in base))
        rows.append(row)
    return rows


def write_bmp(path, rows):
    height, width = len(rows), len(rows[0])
    stride = (width * 3 + 3) & ~3
    pixels = b"".join(
        b"".join(bytes((b, g, r)) for r, g, b in row) + b"\0" * (stride - width * 3)
        for row in reversed(rows))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835,
                       0, 0)
    with open(path, "wb") as out:
        out.write(header + info + pixels)


def png_chunk(kind, data):
    return (struct.pack(">I", len(data)) + kind + data +
            struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))


def write_png(path, width, height, colour_type, depth, raw):
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" +
                  png_chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, depth, colour_type,
                                                 0, 0, 0)) +
                  png_chunk(b"IDAT", zlib.compress(raw)) + png_chunk(b"IEND", b""))


def write_pngs(stem, rows):
    """An RGB PNG, an RGBA PNG (a band of the right eighth transparent, another half
    transparent) and a grey PNG of the same scene."""
    height, width = len(rows), len(rows[0])
    rgb = b"".join(b"\0" + b"".join(bytes(p) for p in row) for row in rows)
    write_png(stem + "-rgb.png", width, height, 2, 8, rgb)
    rgba = bytearray()
    for row in rows:
        rgba += b"\0"
        for x, p in enumerate(row):
            alpha = 0 if x >= width * 7 // 8 else 128 if x >= width * 6 // 8 else 255
            rgba += bytes(p) + bytes((alpha,))
    write_png(stem + "-rgba.png", width, height, 6, 8, bytes(rgba))
    grey = b"".join(b"\0" + bytes((r * 77 + g * 150 + b * 29) >> 8 for r, g, b in row)
                    for row in rows)
    write_png(stem + "-grey.png", width, height, 0, 8, grey)


def make_pictures(work):
    """Every picture of the dots comparison, by kind: (name, file)."""
    pictures = []
    for width, height in ((64, 16), (30, 10), (400, 100), (640, 421)):
        stem = os.path.join(work, f"scene-{width}x{height}")
        rows = scene(width, height)
        write_bmp(stem + ".bmp", rows)
        write_pngs(stem, rows)
        # GIF (a palette of at most 256 colours) and JPEG through ImageMagick.
        subprocess.run(["convert", stem + ".bmp", stem + ".gif"], check=True)
        subprocess.run(["convert", stem + ".bmp", "-quality", "85", stem + ".jpg"], check=True)
        for suffix in (".bmp", "-rgb.png", "-rgba.png", "-grey.png", ".gif", ".jpg"):
            pictures.append(stem + suffix)
    return pictures


def dots(preview):
    """The 16 lines of # and . at the end of `bitmap --preview`'s output."""
    lines = preview.decode(errors="replace").splitlines()
    return [line for line in lines if line and set(line) <= {"#", "."}][-16:]


def compare_dots(wine, env, screenctl, pictures):
    jpeg_figures = []
    for picture in pictures:
        for fit in (False, True):
            args = ["bitmap", picture, "--preview"] + (["--fit"] if fit else [])
            name = os.path.basename(picture) + (" --fit" if fit else "")
            expected = run([screenctl] + args)
            got = run(wine + args, env=env)
            if picture.endswith(".jpg"):
                check(got[0] == expected[0], f"{name}: exit {got[0]}, Linux {expected[0]}")
                if expected[0] == 0:
                    a, b = dots(expected[1]), dots(got[1])
                    if check(len(a) == 16 and len(b) == 16, f"{name}: no preview"):
                        differ = sum(p != q for la, lb in zip(a, b) for p, q in zip(la, lb))
                        jpeg_figures.append((name, differ))
                        check(differ <= JPEG_DOTS_BOUND,
                              f"{name}: {differ} dots differ, more than {JPEG_DOTS_BOUND}")
                continue
            check(got[0] == expected[0], f"{name}: exit {got[0]}, Linux {expected[0]}")
            check(got[1] == expected[1],
                  f"{name}: stdout differs\n{got[1].decode(errors='replace')}\nLinux:\n"
                  f"{expected[1].decode(errors='replace')}")
            check(got[2] == expected[2], f"{name}: stderr {got[2]!r}, Linux {expected[2]!r}")
    print(f"dots: {len(pictures) * 2} imports compared", flush=True)
    for name, differ in jpeg_figures:
        print(f"dots: {name}: {differ} of 1024 dots differ", flush=True)


def crafted_pictures(wine, env, screenctl, work):
    """Pictures whose headers claim what no decoder should be made to decode."""
    # A baseline JPEG of 8 x 8, its frame header then made to claim 65,500 x 65,500.
    small = os.path.join(work, "small.jpg")
    subprocess.run(["convert", "-size", "8x8", "xc:gray", "-quality", "50", small], check=True)
    with open(small, "rb") as f:
        jpeg = bytearray(f.read())
    at = 2
    while jpeg[at + 1] not in (0xC0, 0xC1, 0xC2):
        at += 2 + struct.unpack(">H", jpeg[at + 2:at + 4])[0]
    jpeg[at + 5:at + 9] = struct.pack(">HH", 65500, 65500)
    huge_jpeg = os.path.join(work, "huge.jpg")
    with open(huge_jpeg, "wb") as f:
        f.write(jpeg)
    # A 16-bit RGBA PNG of 8,192 x 4,096: only its first rows are there, its header is
    # what counts.
    deep_png = os.path.join(work, "deep.png")
    write_png(deep_png, 8192, 4096, 6, 16, b"\0" * (1 + 8192 * 8) * 4)
    cases = [
        (["bitmap", huge_jpeg], f"a JPEG of {len(jpeg)} bytes claiming 65,500 x 65,500"),
        (["bitmap", huge_jpeg, "--fit"], "the same, fitted"),
        (["bitmap", deep_png, "--fit"], "a 16-bit 8,192 x 4,096 PNG, fitted"),
        (["bitmap", deep_png], "the same, as it is"),
    ]
    start = time.monotonic()
    base_memory = run_measured(wine + ["bitmap", small], env)[3]
    base_time = time.monotonic() - start
    for args, what in cases:
        expected = run([screenctl] + args)
        start = time.monotonic()
        code, out, err, memory = run_measured(wine + args, env)
        took = time.monotonic() - start
        check(expected[0] == 3, f"{what}: Linux exit {expected[0]}")
        check(code == expected[0], f"{what}: exit {code}, Linux {expected[0]}")
        check(err == expected[2], f"{what}: stderr {err!r}, Linux {expected[2]!r}")
        # Refused from the header, nothing decoded: within the memory of a run that reads
        # a small picture, far below what decoding would take (4 GB, 256 MB). The time
        # is shown only, as the machine's load sets wine's pace.
        check(memory < 200, f"{what}: {memory:.0f} MB")
        print(f"crafted: {what}: exit {code}, {memory:.0f} MB in {took:.2f} s (a small picture "
              f"{base_memory:.0f} MB in {base_time:.2f} s): {err.decode(errors='replace').strip()}",
              flush=True)


def chinese_paths(wine, env, screenctl, virtual_screen, linux, work):
    """Each option that takes a path, given Chinese names; relative names, so the
    messages are the same text on both."""
    folder = os.path.join(work, "中文")
    os.mkdir(folder)
    os.chdir(folder)
    write_bmp("图片.bmp", scene(64, 16))
    write_pngs("图片", scene(128, 40))
    hex_font = "点阵.hex"
    with open(hex_font, "w") as f:
        f.write("4E2D:" + "0100" * 4 + "7FFC" * 2 + "4104" * 4 + "7FFC" + "0100" * 5 + "\n")
    code, startup, _ = run([screenctl, "profile", "new"])
    check(code == 0, f"profile new: exit {code}")
    os.mkdir("站点")
    with open(os.path.join("站点", "称重.toml"), "wb") as f:
        f.write(startup)
    with open("称重.toml", "wb") as f:
        f.write(startup)
    with open("坏的.toml", "wb") as f:
        f.write(b"format = 1\nnot a key\n")
    # fontgen writes the font folder that --fonts then names: the Linux build's files
    # kept apart to hold the Windows build's against.
    fontgen = ["fontgen", hex_font, "--out", "字体"]
    expected = run([screenctl] + fontgen)
    os.rename("字体", "字体-linux")
    got = run(wine + fontgen, env=env)
    # The files written are named with the system's separator.
    check(expected[0] == 0 and got[0] == 0 and got[2] == expected[2] and
          got[1].replace(b"\\", b"/") == expected[1], f"fontgen: {got!r}, Linux {expected!r}")
    made = sorted(os.listdir("字体")) if os.path.isdir("字体") else []
    check(made and made == sorted(os.listdir("字体-linux")), f"fontgen: wrote {made}")
    for name in made:
        with open(os.path.join("字体", name), "rb") as a, \
                open(os.path.join("字体-linux", name), "rb") as b:
            check(a.read() == b.read(), f"fontgen: {name} differs from the Linux build's")
    cases = [
        ["bitmap", "图片.bmp", "--preview"],
        ["bitmap", "--picture", "图片-rgba.png", "--fit"],
        ["frame", "picture", "--picture", "图片.bmp"],
        ["frame", "logo", "--mode", "2", "--picture", "图片.bmp"],
        ["frame", "text", "--text", "中文 OK", "--fonts", "字体"],
        ["frame", "text", "--text", "中文 OK", "--fonts", "没有"],
        ["bitmap", "没有.bmp"],
        ["apply", "坏的.toml", "--port", "COM9"],
        ["apply", "没有.toml", "--port", "COM9"],
        ["apply", "--site", "没有.toml"],
        ["fontgen", "没有.hex", "--out", "输出"],
    ]
    for case in cases:
        expected = run([screenctl] + case)
        got = run(wine + case, env=env)
        name = " ".join(case)
        check(got[0] == expected[0], f"{name}: exit {got[0]}, Linux {expected[0]}")
        check(got[1] == expected[1], f"{name}: stdout {got[1][:300]!r}, Linux {expected[1][:300]!r}")
        # A missing file is refused in the system's own words ("File not found"), the name
        # intact; every other message is the same text.
        said, wanted = got[2], expected[2]
        if wanted.endswith(b": No such file or directory\n"):
            said = said.rsplit(b": ", 1)[0]
            wanted = wanted.rsplit(b": ", 1)[0]
        check(said == wanted, f"{name}: stderr {got[2][:300]!r}, Linux {expected[2][:300]!r}")

    # apply: a profile, a site file in a Chinese folder naming a Chinese profile, and
    # --fonts, each sent to a Linux virtual screen listening on TCP.
    listener = subprocess.Popen([virtual_screen, "--headless", "--listen", "127.0.0.1:0"],
                                stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    try:
        url = listener.stdout.readline().decode().strip().rsplit(" ", 1)[-1]
        with open(os.path.join("站点", "站点.toml"), "w", encoding="utf-8") as f:
            f.write(f'format = 1\n[[screen]]\nname = "称重台"\nport = "{url}"\n'
                    f'profile = "称重.toml"\n')
        windows_folder = "Z:" + os.path.abspath("称重.toml").replace("/", "\\")
        for case in (["apply", "称重.toml", "--port", url],
                     ["apply", windows_folder, "--port", url],
                     ["apply", "称重.toml", "--port", url, "--fonts", "字体"],
                     ["apply", "--site", os.path.join("站点", "站点.toml")],
                     ["apply", "--site", "站点\\站点.toml", "--fonts", "字体"]):
            code, out, err = run(wine + case, env=env)
            check(code == 0, f"{' '.join(case)}: exit {code}, {out!r} {err!r}")
    finally:
        listener.terminate()
        listener.wait(timeout=10)
    print(f"paths: {len(cases) + 5} commands with Chinese names compared", flush=True)


def main():
    linux, windows = (os.path.abspath(p) for p in sys.argv[1:3])
    screenctl = os.path.join(linux, "tools/screenctl/screenctl")
    virtual_screen = os.path.join(linux, "tools/virtual-screen/virtual-screen")
    exe = os.path.join(windows, "tools/screenctl/screenctl.exe")
    # Unix file names are UTF-8 to wine.
    env = prefix_env(windows, "wineprefix-pictures")
    wine = ["wine", exe]
    start_server(env)
    work = tempfile.mkdtemp(prefix="screensetup-pictures-")
    try:
        os.chdir(work)
        compare_dots(wine, env, screenctl, make_pictures(work))
        crafted_pictures(wine, env, screenctl, work)
        chinese_paths(wine, env, screenctl, virtual_screen, linux, work)
    finally:
        os.chdir("/")
        shutil.rmtree(work, ignore_errors=True)
        end_server(env)
    print("picture_wine_test: " + ("passed" if not failures else f"{len(failures)} failures"))
    return 0 if not failures else 1


if __name__ == "__main__":
    sys.exit(main())
