# Prints, for the whole BMP (surrogates skipped), one line per code point:
# "<hex> <P|N|Z|J|-> <Cn?>" where the class is what the wrap predicates need:
# P punctuation, N number, Z separator, - anything else; the last column is 1
# when the code point is unassigned in this Python's Unicode version.
import sys
import unicodedata

out = sys.stdout
out.write(unicodedata.unidata_version + "\n")
for cp in range(0x10000):
    if 0xD800 <= cp <= 0xDFFF:
        continue
    cat = unicodedata.category(chr(cp))
    cls = {"P": "P", "N": "N", "Z": "Z"}.get(cat[0], "-")
    out.write("%04X %s %d\n" % (cp, cls, 1 if cat == "Cn" else 0))
