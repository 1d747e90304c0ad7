"""Builds the zip archives of the zip provider tests into the folder given."""
import os
import struct
import sys
import warnings
import zipfile

out = sys.argv[1]
os.makedirs(out, exist_ok=True)


def path(name):
    return os.path.join(out, name)


with zipfile.ZipFile(path("mixed.zip"), "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("Scenes/", b"")  # a directory entry
    z.writestr("Scenes/Bg.png", b"background" * 50)
    z.writestr("scenes/a.png", b"A")
    z.writestr("sky.png", b"SKY")
    z.writestr("empty.txt", b"")
    z.writestr("Folder/Sub/deep.TXT", "snow \u2603".encode("utf-8"))

warnings.simplefilter("ignore")  # duplicate names are the point
with zipfile.ZipFile(path("dupes.zip"), "w", zipfile.ZIP_STORED) as z:
    z.writestr("a.png", b"first")
    z.writestr("A.png", b"second")
    z.writestr("a.png", b"third")


def forge(name, entry, size):
    """Writes an archive whose central directory records `size` for `entry`."""
    with zipfile.ZipFile(path(name), "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr(entry, b"x" * 1000)
        z.writestr("ok.txt", b"fine")
    data = bytearray(open(path(name), "rb").read())
    at = data.find(b"PK\x01\x02")
    while at >= 0:
        name_len = struct.unpack_from("<H", data, at + 28)[0]
        if data[at + 46:at + 46 + name_len] == entry.encode():
            struct.pack_into("<I", data, at + 24, size)
        at = data.find(b"PK\x01\x02", at + 4)
    open(path(name), "wb").write(bytes(data))


forge("forged_small.zip", "big.bin", 10)
forge("forged_large.zip", "big.bin", 5000)
forge("forged_huge.zip", "big.bin", 0xFFFFFFF0)
forge("forged_mid.zip", "big.bin", 400 << 20)  # under the overall cap, far above what the bytes can give

# As much as deflate can expand: all zeros, at its best ratio.
with zipfile.ZipFile(path("zeros.zip"), "w", zipfile.ZIP_DEFLATED, compresslevel=9) as z:
    z.writestr("zeros.bin", bytes(8 << 20))

with open(path("notzip.zip"), "wb") as f:
    f.write(b"this is not an archive" * 10)
