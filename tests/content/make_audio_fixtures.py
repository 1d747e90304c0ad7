"""Writes audio fixtures made by outside tools, with the samples they should decode to.

usage: make_audio_fixtures.py OUT_DIR

tone.wav is the source: 1 s of 16-bit stereo at 44.1 kHz, two tones that differ
per channel. tone.f32 holds its samples as interleaved little-endian floats.
tone.aiff (sox) must decode exactly; tone.ogg and tone.mp3 (ffmpeg) come with
NAME.ref.f32, ffmpeg's own decode of the file. bad_*.* must be refused.
"""
import os
import struct
import subprocess
import sys

import numpy as np

out = sys.argv[1]
os.makedirs(out, exist_ok=True)
RATE = 44100


def path(name):
    return os.path.join(out, name)


def run(*args):
    subprocess.run(args, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


t = np.arange(RATE) / RATE
left = 0.45 * np.sin(2 * np.pi * 440 * t) + 0.2 * np.sin(2 * np.pi * 1250 * t)
right = 0.3 * np.sin(2 * np.pi * 660 * t + 1.0) - 0.25 * np.sin(2 * np.pi * 2000 * t)
pcm = np.round(np.stack([left, right], 1) * 32767).astype("<i2")
data = pcm.tobytes()


def wav(fmt_size=16, data_size=None, extra=b""):
    fmt = struct.pack("<HHIIHH", 1, 2, RATE, RATE * 4, 4, 16)
    size = len(data) if data_size is None else data_size
    body = b"WAVE" + b"fmt " + struct.pack("<I", fmt_size) + fmt + extra + b"data" + struct.pack("<I", size) + data
    return b"RIFF" + struct.pack("<I", len(body) & 0xFFFFFFFF) + body


with open(path("tone.wav"), "wb") as f:
    f.write(wav())
with open(path("tone.f32"), "wb") as f:
    f.write((pcm.astype("<f4") / 32768.0).astype("<f4").tobytes())

run("sox", path("tone.wav"), path("tone.aiff"))
run("ffmpeg", "-v", "error", "-y", "-i", path("tone.wav"), "-c:a", "libvorbis", "-q:a", "10", path("tone.ogg"))
run("ffmpeg", "-v", "error", "-y", "-i", path("tone.wav"), "-c:a", "libmp3lame", "-b:a", "320k", path("tone.mp3"))
for name in ["tone.ogg", "tone.mp3"]:
    run("ffmpeg", "-v", "error", "-y", "-i", path(name), "-f", "f32le", "-acodec", "pcm_f32le",
        path(name[:-4] + "_" + name[-3:] + ".ref.f32"))

# Cut short: every format at half its length.
for name in ["tone.wav", "tone.aiff", "tone.ogg", "tone.mp3"]:
    with open(path(name), "rb") as f:
        whole = f.read()
    with open(path("bad_cut_" + name.replace(".", "_") + "." + name.split(".")[1]), "wb") as f:
        f.write(whole[:len(whole) // 2])

# Cut inside the Vorbis setup header, which the first pages carry.
with open(path("tone.ogg"), "rb") as f:
    ogg = f.read()
with open(path("bad_cut_ogg_headers.ogg"), "wb") as f:
    f.write(ogg[:1500])

# Huge sizes: sample data far longer than the file, a format chunk past the end.
with open(path("bad_huge_data.wav"), "wb") as f:
    f.write(wav(data_size=0x7FFFFFF0))
with open(path("bad_huge_fmt.wav"), "wb") as f:
    f.write(wav(fmt_size=0xFFFFFFF0))
with open(path("tone.aiff"), "rb") as f:
    aiff = bytearray(f.read())
ssnd = aiff.index(b"SSND")
aiff[ssnd + 4:ssnd + 8] = struct.pack(">I", 0x7FFFFFF0)
with open(path("bad_huge_ssnd.aiff"), "wb") as f:
    f.write(aiff)
# A chunk whose size brings a 32-bit reader back to the same chunk, for ever.
with open(path("bad_loop.wav"), "wb") as f:
    f.write(wav(extra=b"LIST" + struct.pack("<I", 0xFFFFFFF8)))


def ogg_crc(page):
    crc = 0
    for byte in page:
        crc ^= byte << 24
        for _ in range(8):
            crc = ((crc << 1) ^ 0x04C11DB7) & 0xFFFFFFFF if crc & 0x80000000 else (crc << 1) & 0xFFFFFFFF
    return crc


def with_byte_flipped(ogg_bytes, at):
    """The stream with one byte flipped and its page's checksum made right again,
    so the damage reaches the codec instead of being dropped as a bad page."""
    out = bytearray(ogg_bytes)
    out[at] ^= 0xFF
    pos = 0
    while pos + 27 <= len(out):
        segments = out[pos + 26]
        end = pos + 27 + segments + sum(out[pos + 27:pos + 27 + segments])
        if pos <= at < end:
            out[pos + 22:pos + 26] = b"\0\0\0\0"
            out[pos + 22:pos + 26] = struct.pack("<I", ogg_crc(out[pos:end]))
            break
        pos = end
    return bytes(out)


# A setup header the codec parses but cannot decode with (the decoder library
# crashed seeking in it), alone and behind an ID3 tag the library skips.
damaged = with_byte_flipped(ogg, ogg.index(b"\x05vorbis") + 20)
with open(path("bad_ogg_setup_damaged.ogg"), "wb") as f:
    f.write(damaged)
id3 = b"ID3\x04\x00\x00" + bytes([0, 0, 0, 20]) + bytes(20)
with open(path("bad_ogg_behind_id3_damaged.ogg"), "wb") as f:
    f.write(id3 + damaged)
