#!/usr/bin/env python3
"""Prints the version information of Windows programs or libraries (PE files):

    file <path>                      (only when more than one file is given)
    version <a>.<b>.<c>.<d>          the file version, from the fixed part (VS_FIXEDFILEINFO)
    string <name> <text>             one line per string value of the first string table

Ends with exit code 1 and a message when a file is not a PE image with version information.

    tools/pe-version-info.py <file>...
"""
import struct
import sys

RT_VERSION = 16


class NotVersioned(Exception):
    pass


def read_resource(data, wanted_type):
    """Returns the bytes of the first resource of the given numeric type, or None."""
    if len(data) < 0x40 or data[:2] != b"MZ":
        raise NotVersioned("not a Windows program (no MZ header)")
    (pe,) = struct.unpack_from("<I", data, 0x3C)
    if pe + 24 > len(data) or data[pe:pe + 4] != b"PE\0\0":
        raise NotVersioned("not a PE image")
    sections, optional_size = struct.unpack_from("<H12xH", data, pe + 6)
    optional = pe + 24
    (magic,) = struct.unpack_from("<H", data, optional)
    directories = optional + {0x10B: 96, 0x20B: 112}.get(magic, -1)
    if directories < optional:
        raise NotVersioned("unknown optional header")
    if optional_size < directories - optional + 3 * 8:
        return None
    resource_rva, _ = struct.unpack_from("<II", data, directories + 2 * 8)
    if resource_rva == 0:
        return None
    table = optional + optional_size
    mapped = []
    for i in range(sections):
        size, rva, raw_size, raw = struct.unpack_from("<IIII", data, table + 40 * i + 8)
        mapped.append((rva, max(size, raw_size), raw))

    def offset(rva):
        for start, size, raw in mapped:
            if start <= rva < start + size:
                return raw + rva - start
        raise NotVersioned("resource outside every section")

    base = offset(resource_rva)

    def first_entry(directory, want_id=None):
        named, ids = struct.unpack_from("<HH", data, directory + 12)
        for i in range(named + ids):
            name, target = struct.unpack_from("<II", data, directory + 16 + 8 * i)
            if want_id is None or (not name & 0x80000000 and name == want_id):
                return target
        return None

    entry = first_entry(base, wanted_type)
    for _ in range(2):  # name level, language level
        if entry is None or not entry & 0x80000000:
            return None
        entry = first_entry(base + (entry & 0x7FFFFFFF))
    if entry is None or entry & 0x80000000:
        return None
    rva, size = struct.unpack_from("<II", data, base + entry)
    start = offset(rva)
    return data[start:start + size]


def blocks(data, start, end):
    """Yields (key, value bytes, is text, children start, block end) of each block in range."""
    while start + 6 <= end:
        length, value_length, kind = struct.unpack_from("<HHH", data, start)
        if length < 6:
            break
        block_end = min(start + length, end)
        key_end = start + 6
        while key_end + 1 < block_end and data[key_end:key_end + 2] != b"\0\0":
            key_end += 2
        key = data[start + 6:key_end].decode("utf-16-le", "replace")
        value_start = (key_end + 2 + 3) & ~3
        value_size = value_length * 2 if kind == 1 else value_length
        value = data[value_start:min(value_start + value_size, block_end)]
        children = (value_start + value_size + 3) & ~3
        yield key, value, kind == 1, children, block_end
        start = (block_end + 3) & ~3


def print_version_info(path):
    with open(path, "rb") as f:
        data = f.read()
    info = read_resource(data, RT_VERSION)
    if info is None:
        raise NotVersioned("no version information")
    root = next(blocks(info, 0, len(info)), None)
    if root is None or root[0] != "VS_VERSION_INFO" or len(root[1]) < 52:
        raise NotVersioned("malformed version information")
    signature, _, ms, ls = struct.unpack_from("<IIII", root[1], 0)
    if signature != 0xFEEF04BD:
        raise NotVersioned("malformed version information")
    print("version %d.%d.%d.%d" % (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF))
    for key, _, _, children, end in blocks(info, root[3], root[4]):
        if key != "StringFileInfo":
            continue
        for _, _, _, strings, table_end in blocks(info, children, end):
            for name, value, is_text, _, _ in blocks(info, strings, table_end):
                text = value.decode("utf-16-le", "replace") if is_text else ""
                text = text.split("\0", 1)[0].replace("\n", " ").replace("\r", " ")
                print("string %s %s" % (name, text))
            break


def main():
    if len(sys.argv) < 2:
        sys.stderr.write("usage: pe-version-info.py <file>...\n")
        return 2
    for path in sys.argv[1:]:
        try:
            if len(sys.argv) > 2:
                print("file %s" % path)
            print_version_info(path)
        except (OSError, NotVersioned, struct.error) as error:
            sys.stdout.flush()
            sys.stderr.write("%s: %s\n" % (path, error))
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
