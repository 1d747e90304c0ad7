#!/usr/bin/python3
"""Independent reader of file-store files (header, raw inflate, CRC-32).

Usage:
    check_file_store.py FILE EXPECTED_PLAIN [FILE EXPECTED_PLAIN ...]
        exits non-zero when any file is malformed or its plain bytes differ
    check_file_store.py --unwrap FILE OUT
        writes the plain bytes of FILE to OUT
"""
import struct
import sys
import zlib


def unwrap(data):
    if len(data) < 12:
        raise ValueError("shorter than the 12-byte header")
    size, length, crc = struct.unpack_from("<iiI", data, 0)
    if size != len(data) - 12:
        raise ValueError("compressed size %d, file holds %d" % (size, len(data) - 12))
    if length < 0:
        raise ValueError("negative plain length")
    inflater = zlib.decompressobj(-15)  # raw deflate, no zlib or gzip wrapper
    plain = inflater.decompress(data[12:12 + size]) + inflater.flush()
    if not inflater.eof:
        raise ValueError("deflate stream does not end")
    if inflater.unused_data:
        raise ValueError("bytes after the deflate stream")
    if len(plain) != length:
        raise ValueError("plain length %d, header says %d" % (len(plain), length))
    if zlib.crc32(plain) != crc:
        raise ValueError("CRC-32 mismatch")
    return plain


def main(args):
    if args[:1] == ["--unwrap"] and len(args) == 3:
        with open(args[1], "rb") as f:
            plain = unwrap(f.read())
        with open(args[2], "wb") as f:
            f.write(plain)
        return 0
    if not args or len(args) % 2:
        print(__doc__, file=sys.stderr)
        return 2
    failed = False
    for path, expected_path in zip(args[0::2], args[1::2]):
        with open(path, "rb") as f:
            data = f.read()
        with open(expected_path, "rb") as f:
            expected = f.read()
        try:
            plain = unwrap(data)
        except (ValueError, zlib.error) as e:
            print("%s: %s" % (path, e), file=sys.stderr)
            failed = True
            continue
        if plain != expected:
            print("%s: plain bytes differ" % path, file=sys.stderr)
            failed = True
        else:
            print("%s: ok, %d bytes" % (path, len(plain)))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
