"""Writes image fixtures made by outside tools, each beside what it should decode to.

usage: make_image_fixtures.py OUT_DIR

For every fixture NAME.EXT it writes NAME.expect: width and height (u32 little-endian),
a tolerance byte, then RGBA rows top row first, as PIL or dwebp reads the file.
Fixtures for refusals get no .expect file.
"""
import os
import struct
import subprocess
import sys

from PIL import Image

CONVERT = "/usr/bin/convert"  # ImageMagick itself, not a stand-in earlier on PATH
out = sys.argv[1]
os.makedirs(out, exist_ok=True)


def path(name):
    return os.path.join(out, name)


def source(w, h, alpha):
    im = Image.new("RGBA", (w, h))
    px = im.load()
    for y in range(h):
        for x in range(w):
            a = (x * 255 // max(w - 1, 1)) if alpha else 255
            px[x, y] = ((x * 37 + y * 11) & 255, (y * 53) & 255, (x * y * 7 + 90) & 255, a)
    return im


def expect(name, im, tolerance=0):
    im = im.convert("RGBA")
    with open(path(name + ".expect"), "wb") as f:
        f.write(struct.pack("<IIB", im.width, im.height, tolerance))
        f.write(im.tobytes())


def run(*args):
    subprocess.run(args, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


rgb = source(37, 23, False).convert("RGB")
rgba = source(37, 23, True)
rgb.save(path("src_rgb.png"))
rgba.save(path("src_rgba.png"))

# TGA: PIL raw and run-length, both origins; ImageMagick run-length.
for name, im, rle, orientation in [
    ("tga_raw24_bottom", rgb, None, -1),
    ("tga_raw32_top", rgba, None, 1),
    ("tga_rle24_bottom", rgb, "tga_rle", -1),
    ("tga_rle32_top", rgba, "tga_rle", 1),
]:
    kw = {"orientation": orientation}
    if rle:
        kw["compression"] = rle
    im.save(path(name + ".tga"), **kw)
    expect(name, Image.open(path(name + ".tga")))
run(CONVERT, path("src_rgba.png"), "-compress", "RLE", path("tga_im_rle32.tga"))
expect("tga_im_rle32", Image.open(path("tga_im_rle32.tga")))

# BMP at every depth; PIL's reading of each file is the oracle.
pal16 = rgb.quantize(16)
pal256 = rgb.quantize(200)
# Palette entries keep their fourth byte as alpha; ImageMagick leaves it 0 (opaque).
run(CONVERT, path("src_rgb.png"), "-monochrome", "BMP3:" + path("bmp_1.bmp"))
pal16.save(path("bmp_4_src.png"))
run(CONVERT, path("bmp_4_src.png"), "-type", "Palette", "-colors", "16", "BMP3:" + path("bmp_4.bmp"))
pal256.save(path("bmp_8.bmp"))
run(CONVERT, path("bmp_4_src.png"), "-type", "Palette", "-compress", "RLE", "BMP3:" + path("bmp_8_rle.bmp"))
run(CONVERT, path("src_rgb.png"), "-define", "bmp:subtype=RGB565", "BMP:" + path("bmp_16.bmp"))
rgb.save(path("bmp_24.bmp"))
run(CONVERT, path("src_rgba.png"), "BMP:" + path("bmp_32.bmp"))
run(CONVERT, path("src_rgb.png"), "BMP2:" + path("bmp_24_core.bmp"))
for name in ["bmp_1", "bmp_4", "bmp_8", "bmp_8_rle", "bmp_16", "bmp_24", "bmp_32", "bmp_24_core"]:
    im = Image.open(path(name + ".bmp"))
    if name == "bmp_32":
        im = im.convert("RGBA")
    expect(name, im)

# DDS from ImageMagick: plain, DXT1, DXT5, DXT5 with mips; DXT levels checked
# against PIL's decode with a small tolerance for the colour endpoint rounding.
run(CONVERT, path("src_rgba.png"), "-define", "dds:compression=none", "-define", "dds:mipmaps=0",
    path("dds_none.dds"))
expect("dds_none", Image.open(path("dds_none.dds")))
square = source(64, 32, True)
square.save(path("src_square.png"))
for name, comp, mips in [("dds_dxt1", "dxt1", 0), ("dds_dxt5", "dxt5", 0), ("dds_dxt5_mips", "dxt5", 6)]:
    run(CONVERT, path("src_square.png"), "-define", "dds:compression=" + comp, "-define",
        "dds:mipmaps=%d" % mips, path(name + ".dds"))
    expect(name, Image.open(path(name + ".dds")), tolerance=8)

# KTX 1.1 built here: RGB with padded rows and a mip chain.
def ktx_rgb(name, im):
    levels = []
    level = im
    while True:
        row = level.width * 3
        padded = (row + 3) & ~3
        data = b"".join(level.tobytes()[y * row:(y + 1) * row] + b"\0" * (padded - row)
                        for y in range(level.height))
        levels.append(data)
        if level.width == 1 and level.height == 1:
            break
        level = level.resize((max(1, level.width // 2), max(1, level.height // 2)))
    kv = b"KTXorientation\0S=r,T=d\0\0"
    header = bytes([0xAB, 0x4B, 0x54, 0x58, 0x20, 0x31, 0x31, 0xBB, 0x0D, 0x0A, 0x1A, 0x0A])
    header += struct.pack("<13I", 0x04030201, 0x1401, 1, 0x1907, 0x1907, 0x1907, im.width, im.height, 0, 0, 1,
                          len(levels), len(kv))
    with open(path(name + ".ktx"), "wb") as f:
        f.write(header + kv)
        for data in levels:
            f.write(struct.pack("<I", len(data)) + data)
    # Texture rows are as stored: the file's first row is the texture's first.
    expect(name, im)


ktx_rgb("ktx_rgb_mips", rgb)

# WebP: lossless must be exact; lossy is compared with dwebp's decode.
run("cwebp", "-quiet", "-lossless", "-exact", path("src_rgba.png"), "-o", path("webp_lossless.webp"))
expect("webp_lossless", rgba)
big = source(256, 160, False).convert("RGB")
big.save(path("src_big.png"))
run("cwebp", "-quiet", "-q", "90", path("src_big.png"), "-o", path("webp_lossy.webp"))
run("dwebp", "-quiet", path("webp_lossy.webp"), "-ppm", "-o", path("webp_lossy.ppm"))
expect("webp_lossy", Image.open(path("webp_lossy.ppm")), tolerance=255)  # PSNR check instead

# HEIC: recognised and refused.
run("heif-enc", "-q", "50", path("src_rgb.png"), "-o", path("heic_photo.heic"))

# 8x8 pictures, which the engine's decoder only keeps when the header agrees.
eight = source(8, 8, False).convert("RGB")
eight.save(path("eight.png"))
eight.save(path("eight.jpg"), quality=95)
eight.save(path("eight_progressive.jpg"), quality=95, progressive=True)
# A fill byte before the frame marker is valid JPEG, but the header walk stops there.
with open(path("eight.jpg"), "rb") as f:
    data = f.read()
frame = data.index(b"\xff\xc0")
with open(path("eight_fill.jpg"), "wb") as f:
    f.write(data[:frame] + b"\xff" + data[frame:])
