#!/usr/bin/env python3
"""Prints the target of a Windows shortcut (.lnk, the shell-link format): the path the shell
starts, read from the link's location information (its Unicode form where the link has one).

    shortcut_target.py <file.lnk>

Ends with exit code 1 and a message when the file is not a shortcut to a local path.
"""
import struct
import sys

HEADER_SIZE = 0x4C
LINK_CLSID = bytes.fromhex("0114020000000000c000000000000046")
HAS_ID_LIST = 0x1
HAS_LINK_INFO = 0x2
VOLUME_ID_AND_LOCAL_BASE_PATH = 0x1


class NotShortcut(Exception):
    pass


def c_string(data, offset, wide):
    """The zero-terminated string at offset (UTF-16 when wide, else the ANSI code page)."""
    if offset <= 0 or offset >= len(data):
        raise NotShortcut("a string offset lies outside the location information")
    if wide:
        end = offset
        while end + 1 < len(data) and data[end:end + 2] != b"\0\0":
            end += 2
        return data[offset:end].decode("utf-16-le")
    end = data.find(b"\0", offset)
    if end < 0:
        raise NotShortcut("an unterminated string")
    return data[offset:end].decode("cp1252")


def target(data):
    if len(data) < HEADER_SIZE or struct.unpack_from("<I", data)[0] != HEADER_SIZE or \
            data[4:20] != LINK_CLSID:
        raise NotShortcut("no shell-link header")
    (flags,) = struct.unpack_from("<I", data, 0x14)
    offset = HEADER_SIZE
    if flags & HAS_ID_LIST:
        (id_list_size,) = struct.unpack_from("<H", data, offset)
        offset += 2 + id_list_size
    if not flags & HAS_LINK_INFO:
        raise NotShortcut("no location information")
    if offset + 28 > len(data):
        raise NotShortcut("the location information is cut off")
    (size, header_size, info_flags, _volume, base, _network, suffix) = struct.unpack_from(
        "<7I", data, offset)
    info = data[offset:offset + size]
    if not info_flags & VOLUME_ID_AND_LOCAL_BASE_PATH:
        raise NotShortcut("not a link to a local path")
    if header_size >= 0x24:
        base_wide, suffix_wide = struct.unpack_from("<2I", info, 28)
        return c_string(info, base_wide, True) + c_string(info, suffix_wide, True)
    return c_string(info, base, False) + c_string(info, suffix, False)


def main(argv):
    if len(argv) != 2:
        print("usage: shortcut_target.py <file.lnk>", file=sys.stderr)
        return 2
    try:
        with open(argv[1], "rb") as f:
            print(target(f.read()))
    except (OSError, NotShortcut, struct.error, UnicodeDecodeError) as e:
        print(f"{argv[1]}: {e}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
