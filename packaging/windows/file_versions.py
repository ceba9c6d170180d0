"""Build step: the file version of each program and DLL from its version resource, as Windows Installer reads it.

Usage: file_versions.py FOLDER
Prints "relative/path<TAB>a.b.c.d" for every file below FOLDER that has a version resource (VS_VERSION_INFO and
its fixed part, VS_FIXEDFILEINFO); files without one are left out.
"""

import os
import struct
import sys

KEY = "VS_VERSION_INFO".encode("utf-16-le")
SIGNATURE = struct.pack("<I", 0xFEEF04BD)


def version(data):
    at = data.find(KEY)
    if at < 0:
        return None
    # The fixed part follows the key, aligned to 32 bits.
    at = data.find(SIGNATURE, at + len(KEY))
    if at < 0 or at % 4:
        return None
    high, low = struct.unpack_from("<II", data, at + 8)
    return f"{high >> 16}.{high & 0xFFFF}.{low >> 16}.{low & 0xFFFF}"


def main(folder):
    for root, _, names in os.walk(folder):
        for name in sorted(names):
            path = os.path.join(root, name)
            with open(path, "rb") as f:
                found = version(f.read())
            if found:
                print(f"{os.path.relpath(path, folder).replace(os.sep, '/')}\t{found}")


if __name__ == "__main__":
    main(sys.argv[1])
