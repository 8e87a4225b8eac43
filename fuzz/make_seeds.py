#!/usr/bin/env python3
"""Writes the small seed inputs of the fuzz targets into fuzz/corpus/<target>/."""
import os
import struct
import sys

root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")


def put(target, name, data):
    folder = os.path.join(root, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def bmp(width, height, bits, rows, palette=b""):
    header = b"BM" + struct.pack("<IHHI", 0, 0, 0, 54 + len(palette))
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, 0, 0, 0, 0, 0, 0)
    return header + info + palette + rows


def font(first, last, record_size, records):
    header = struct.pack("<IIiiIIiiII", 0x5A4B, 0, 40, record_size, 0, 0, first, last, 0, 0)
    return header + b"".join(r.ljust(record_size, b"\0") for r in records)


# BMP reader: contrast and fineness bytes, then the file.
row24 = (b"\0\0\0" * 32 + b"\xff\xff\xff" * 32)
put("fuzz_bmp_reader", "half-64x16-24bit", b"\x64\x03" + bmp(64, 16, 24, row24 * 16))
palette = b"\0\0\0\0" + b"\xff\xff\xff\0"
put("fuzz_bmp_reader", "stripes-64x16-1bit",
    b"\x1e\x01" + bmp(64, 16, 1, (b"\x0f\xf0" * 4) * 16, palette))
put("fuzz_bmp_reader", "huge-header", b"\x64\x03" + bmp(20000, 20000, 24, b""))


def bmp_kind(width, height, bits, compression, data, palette=b"", info_size=40, masks=b""):
    """A file with any compression code and information header size; pixels at the offset."""
    info = struct.pack("<IiiHHIIiiII", info_size, width, height, 1, bits, compression,
                       len(data), 0, 0, 0, 0)
    info = (info + masks).ljust(info_size, b"\0") if info_size > 40 else info + masks
    offset = 14 + len(info) + len(palette)
    return b"BM" + struct.pack("<IHHI", 0, 0, 0, offset) + info + palette + data


grey16 = b"".join(bytes([i * 17, i * 17, i * 17, 0]) for i in range(16))
rle8 = b"".join(b"\x20\x01\x00\x05\x01\x02\x03\x04\x05\x00\x1b\x02\x00\x00" for _ in range(16))
put("fuzz_bmp_reader", "rle8-64x16", b"\x40\x02" + bmp_kind(64, 16, 8, 1, rle8 + b"\0\1", grey16))
rle4 = b"".join(b"\x10\x12\x00\x02\x08\x00\x00\x07\x34\x56\x70\x00\x00\x00" for _ in range(16))
put("fuzz_bmp_reader", "rle4-64x16", b"\x40\x02" + bmp_kind(64, 16, 4, 2, rle4 + b"\0\1", grey16))
masks565 = struct.pack("<III", 0xF800, 0x07E0, 0x001F)
put("fuzz_bmp_reader", "bitfields16-64x16",
    b"\x40\x02" + bmp_kind(64, 16, 16, 3, (b"\x00\xf8\xe0\x07" * 32) * 16, masks=masks565))
masks32 = struct.pack("<IIII", 0xFF0000, 0xFF00, 0xFF, 0xFF000000)
put("fuzz_bmp_reader", "argb32-v5-top-down",
    b"\x40\x02" + bmp_kind(64, -16, 32, 3, (b"\x10\x80\xf0\x80" * 64) * 16, info_size=124,
                           masks=masks32))
put("fuzz_bmp_reader", "v4-24bit", b"\x64\x03" + bmp_kind(64, 16, 24, 0, row24 * 16, info_size=108))
put("fuzz_bmp_reader", "555-16bit", b"\x64\x03" + bmp_kind(64, 16, 16, 0, (b"\x1f\x7c" * 64) * 16))

glyph_a = bytes([5, 0]) + bytes(range(1, 11))
glyph_b = bytes([3, 0]) + bytes(range(20, 26))
small_font = font(0x41, 0x42, 34, [glyph_a, glyph_b])
# Glyph lookup: two 16-bit cut points, a probe code, then the files.
put("fuzz_glyph_font", "two-files",
    struct.pack("<HHH", len(small_font), len(small_font), 0x41) + small_font)
# Text frame: a count of code units, the units, then TrueType01.txt.
put("fuzz_text_frame", "ab", bytes([2]) + struct.pack("<HH", 0x41, 0x42) + small_font)

put("fuzz_message_file", "abc", b"abc\r\n")
put("fuzz_message_file", "two-lines", b"first line\r\nsecond\r\n")
put("fuzz_message_file", "latin1", b"caf\xe9 \r alone\n")

put("fuzz_clock_text", "date-time", b"14-05-0612:30:45")
put("fuzz_clock_text", "signs", b" -2014--05:+0612-:60")
# Frame decoder: a chunk size, then a stream of frames and indicator output.
clock = bytes.fromhex("FFFFFF88000D0E05060C1E2D02")
link = bytes.fromhex("FFFFFF87000902008F")
indicator = bytes.fromhex("3332313030302D3D") + bytes.fromhex("02243020303030313233 0D0A".replace(" ", ""))
put("fuzz_frame_decoder", "mixed", bytes([5]) + clock + indicator + link + b"noise" + clock[:7])
put("fuzz_frame_decoder", "logo", bytes([63]) + bytes.fromhex("FFFFFF89008800") + b"\xff" * 128 + bytes([0x0E]))
put("fuzz_listen_stream", "mixed", bytes([5]) + clock + indicator + link + b"noise" + clock[:7])
put("fuzz_listen_stream", "garbage_groups", bytes([70]) + bytes.fromhex("FFFFFF88FFFF") * 50 + b"\x01\x02")
put("fuzz_listen_stream", "repeats", bytes([9]) + (b"noise" + clock) * 8 + b"\xff" * 40)

# Telnet replies: a chunk size byte, then what a server sends back: its acceptance of the
# COM-PORT-OPTION, the four line-setting answers, a modem-state notice and data.
IAC, SB, SE, WILL, DO = 255, 250, 240, 251, 253
put("fuzz_telnet_reply", "ser2net-answers",
    bytes([7, IAC, DO, 0, IAC, WILL, 0, IAC, DO, 3, IAC, WILL, 3, IAC, DO, 44,
           IAC, SB, 44, 101, 0, 0, 2, 88, IAC, SE, IAC, SB, 44, 102, 8, IAC, SE,
           IAC, SB, 44, 103, 1, IAC, SE, IAC, SB, 44, 104, 1, IAC, SE,
           IAC, SB, 44, 107, 0x30, IAC, SE, ord("o"), IAC, IAC, ord("k")]))
put("fuzz_telnet_reply", "refusals", bytes([2, IAC, 254, 44, IAC, DO, 24, IAC, WILL, 1, IAC, 252, 0]))
# Profiles and site files: the README's examples, a profile of every key, and the edges
# the readers bound (nesting, dots, a fixed clock).
logo_rows = "#" * 64 + "\n" + ("#" + "." * 62 + "#\n") * 14 + "#" * 64 + "\n"
readme_profile = ('format = 1\nlanguage = "English"    # Chinese, English\n\n'
                  '[link]    # sent last: the screen listens at these from then on\n'
                  'baud = 9600    # 600, 1200, 2400, 4800, 9600, 14400, 19200\n'
                  'parity = "none"    # even, odd, none\n\n'
                  '[clock]\nrule = "pc"\n\n'
                  '[display]\nscroll_seconds = 3\nstable_delay = "60 s"\nunit = "kg"\n'
                  'spacing = 64\nshow_date = true\nshow_time = true\nshow_calendar = false\n'
                  'direction = "right to left"\n\n'
                  '[message]\ntext = "Fresh fish every morning\\r\\nOpen 8-18"\n\n'
                  '[logo]\nmode = "picture"    # maker, none, picture\ncontrast = 100\n'
                  'fineness = 3\ndots = """\n' + logo_rows + '"""\n')
put("fuzz_profile_text", "readme", readme_profile.encode())
put("fuzz_profile_text", "fixed-clock-dots",
    b'format = 1\n[clock]\nrule = "fixed"\ndate = "28-02-29"\ntime = "23:59:59"\n'
    b'[message]\ndots = """\n' + b"#.\n" * 16 + b'"""\n'
    b'[picture]\ncontrast = 250\nfineness = 1\n[no_signal]\nmode = "zero kg"\n')
put("fuzz_profile_text", "nested", b"format = 1\nx = [[[[{a.b.c = [1, 2.5, {d = 'e'}]}]]]]\n[a.b.c]\n")
readme_site = ('format = 1\n\n[[screen]]\nname = "scale-1"\n'
               'port = "rfc2217://scale-1.example:4001"\nprofile = "deli.toml"\nbaud = 9600\n\n'
               '[[screen]]\nname = "scale-3"\nport = "rfc2217://scale-3.example:4001"\n'
               'profile = "fish.toml"\nbaud = 9600\n\n'
               '[[screen]]\nname = "back-office"\nport = "/dev/ttyUSB0"\nprofile = "deli.toml"\n')
put("fuzz_site_file", "readme", readme_site.encode())
put("fuzz_site_file", "edges",
    b'format = 1\n[[screen]]\nname = "a\\u0000"\nport = "COM1"\nprofile = "p.toml"\n'
    b'[[screen]]\nname = "b"\nport = "tcp://[::1]:1"\nprofile = "./a/../p.toml"\nbaud = 38400\n')
print("seeds written under", root, file=sys.stderr)

# Decoder worst case: code/chunking byte, two length bytes, then the body of each unit.
put("fuzz_decoder_worst_case", "longest-text-headers", b"\x00\xff\xff")
put("fuzz_decoder_worst_case", "cut-off-frames", b"\x00\x00\x0f\x01\x02")
