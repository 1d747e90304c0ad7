"""Writes the small pictures whose headers claim far more pixels than their bytes hold.

usage: make_hostile_pictures.py OUT_DIR

Every one must be refused, with little memory, by every decoder.
"""
import os
import struct
import sys
import zlib

out = sys.argv[1]
here = os.path.dirname(os.path.abspath(__file__))
os.makedirs(out, exist_ok=True)


def write(name, data):
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)


def png(width, height, depth=8, colour=6, rows=b"\0"):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    ihdr = struct.pack(">IIBBBBB", width, height, depth, colour, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b"")


def jpeg(width, height):
    data = bytearray(open(os.path.join(here, "../fixtures/platform/red_blue.jpg"), "rb").read())
    sof = next(i for i in range(len(data) - 1) if data[i] == 0xFF and data[i + 1] in (0xC0, 0xC2))
    data[sof + 5:sof + 9] = struct.pack(">HH", height, width)
    return bytes(data)


def bmp_rle8(width, height, runs):
    palette = b"".join(struct.pack("<BBBB", i, i, i, 0) for i in range(256))
    pixels = b"".join(struct.pack("<BB", 255, i & 255) for i in range(runs)) + b"\0\1"
    offset = 14 + 40 + len(palette)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 8, 1, len(pixels), 0, 0, 256, 0)
    return b"BM" + struct.pack("<IHHI", offset + len(pixels), 0, 0, offset) + info + palette + pixels


def tga_rle(width, height, packets):
    header = struct.pack("<BBBHHBHHHHBB", 0, 0, 10, 0, 0, 0, 0, 0, width, height, 32, 8)
    return header + b"".join(b"\xff\1\2\3\4" for _ in range(packets))


def dds(width, height):
    pf = struct.pack("<II4sIIIII", 32, 0x41, b"\0\0\0\0", 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000)
    header = struct.pack("<IIIIIII", 124, 0x100F, height, width, width * 4, 0, 1) + b"\0" * 44 + pf
    header += struct.pack("<IIIII", 0x1000, 0, 0, 0, 0)
    return b"DDS " + header + b"\0" * 64


write("png_16384_square.png", png(16384, 16384))         # above the byte budget
write("png_11000_square.png", png(11000, 11000))         # within it, 70 bytes cannot hold it
write("png_1bit_16384_square.png", png(16384, 16384, 1, 0))
write("jpeg_16384_square.jpg", jpeg(16384, 16384))
write("jpeg_11000_square.jpg", jpeg(11000, 11000))
write("bmp_rle8_14885x5888.bmp", bmp_rle8(14885, 5888, 880))
write("tga_rle_16000x8000.tga", tga_rle(16000, 8000, 100))
write("dds_8192_square.dds", dds(8192, 8192))
