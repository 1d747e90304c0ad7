#!/usr/bin/python3
"""An independent reader of binary object ("TBSD") files, standard library only.

Written from the format description alone, to check the C++ writer and the
tbsd tool against it:
    tbsd_decode.py FILE...                  prints each file as JSON
    tbsd_decode.py --check TBSD FILE...     compares with `TBSD dump FILE`
"""

import json
import math
import struct
import subprocess
import sys
import zlib


class FormatError(Exception):
    pass


class Cursor:
    def __init__(self, data):
        self.data = data
        self.pos = 0

    def take(self, n):
        if self.pos + n > len(self.data):
            raise FormatError("end of data at %d" % self.pos)
        out = self.data[self.pos:self.pos + n]
        self.pos += n
        return out

    def u8(self):
        return self.take(1)[0]

    def i32(self):
        return struct.unpack("<i", self.take(4))[0]

    def f32(self):
        return struct.unpack("<f", self.take(4))[0]

    def string(self):
        length, shift = 0, 0
        for i in range(5):
            b = self.u8()
            length |= (b & 0x7F) << shift
            shift += 7
            if not b & 0x80:
                break
        else:
            raise FormatError("length prefix longer than 5 bytes")
        return self.take(length).decode("utf-8", errors="replace")


def payload_of(data):
    if len(data) < 8 or data[:4] != b"TBSD":
        raise FormatError("unsupported format")
    version = data[4]
    if version == 1:
        return data[5:]
    if version != 2:
        raise FormatError("unsupported version %d" % version)
    if len(data) < 14:
        raise FormatError("short header")
    compression = data[5]
    length, crc = struct.unpack_from("<iI", data, 6)
    body = data[14:]
    if compression == 0:
        payload = body
    elif compression == 1:
        payload = zlib.decompress(body)
    elif compression == 2:
        payload = zlib.decompress(body, -15)
    else:
        raise FormatError("unsupported compression %d" % compression)
    if len(payload) != length:
        raise FormatError("length %d, payload %d" % (length, len(payload)))
    if zlib.crc32(payload) != crc:
        raise FormatError("checksum")
    return payload


def decode(data):
    c = Cursor(payload_of(data))
    types = []
    for _ in range(c.i32()):
        name = c.string()
        members = [c.string() for _ in range(c.u8())]
        types.append((name, members))
    pool = [c.string() for _ in range(c.i32())]

    def pooled():
        if len(pool) < 256:
            i = c.u8()
        elif len(pool) < 65536:
            i = struct.unpack("<H", c.take(2))[0]
        else:
            i = struct.unpack("<I", c.take(4))[0]
        return pool[i]

    def value():
        tag = c.u8()
        if tag < len(types) and tag < 248:
            name, members = types[tag]
            obj = {"$type": name}
            for m in members:
                obj[m] = value()
            return obj
        if tag == 248:
            return c.i32()
        if tag == 249:
            return c.f32()
        if tag == 250:
            return c.string()
        if tag == 251:
            return pooled()
        if tag == 252:
            return [value() for _ in range(c.i32())]
        if tag == 253:
            return {"$dict": [[value(), value()] for _ in range(c.i32())]}
        if tag in (254, 255):
            return None
        raise FormatError("tag %d names no type" % tag)

    root = value()
    if c.pos != len(c.data):
        raise FormatError("%d bytes after the root" % (len(c.data) - c.pos))
    return root


def normal(v):
    """Floats compared as the 32-bit values they stand for."""
    if isinstance(v, float):
        return ("f", struct.pack("<f", v) if not math.isnan(v) else b"nan")
    if isinstance(v, list):
        return [normal(x) for x in v]
    if isinstance(v, dict):
        return [(k, normal(x)) for k, x in v.items()]
    return v


def main(argv):
    if argv and argv[0] == "--check":
        tool, files = argv[1], argv[2:]
        failures = 0
        for f in files:
            with open(f, "rb") as fh:
                mine = decode(fh.read())
            out = subprocess.run([tool, "dump", f], capture_output=True, check=True, text=True).stdout
            if normal(json.loads(out)) != normal(mine):
                print("MISMATCH", f)
                failures += 1
        print("%d passed, %d failed" % (len(files) - failures, failures))
        return 1 if failures else 0
    for f in argv:
        with open(f, "rb") as fh:
            print(json.dumps(decode(fh.read()), ensure_ascii=False, indent=2))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
