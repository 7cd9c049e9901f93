#!/usr/bin/env python3
"""Checks that files are complete 32-bit x86 Windows images (PE files), as the update publisher
needs them: the headers, every section's bytes and the signature block (when there is one) lie
within the file, and the machine type is i386. A file cut at its end, even one whose version
information survived, is refused. Prints one line per file:

    <path> unsigned | signed       (signed: it carries an Authenticode signature block)

and ends with exit code 1 and a message naming the first file that is not such an image.

    tools/pe-image-check.py <file>...
"""
import struct
import sys

MACHINE_I386 = 0x14C


class Incomplete(Exception):
    pass


def check(data):
    """Returns whether the image carries a signature block; raises Incomplete."""
    if len(data) < 0x40 or data[:2] != b"MZ":
        raise Incomplete("not a Windows program (no MZ header)")
    (pe,) = struct.unpack_from("<I", data, 0x3C)
    if pe + 24 > len(data) or data[pe:pe + 4] != b"PE\0\0":
        raise Incomplete("not a PE image")
    machine, sections, symbols_at, symbols, optional_size = struct.unpack_from(
        "<HH4xIIH", data, pe + 4)
    if machine != MACHINE_I386:
        raise Incomplete("built for machine type 0x%X, not i386" % machine)
    optional = pe + 24
    if optional + optional_size > len(data) or optional_size < 96 + 5 * 8:
        raise Incomplete("cut inside its headers")
    (magic,) = struct.unpack_from("<H", data, optional)
    if magic != 0x10B:
        raise Incomplete("not a 32-bit image")
    (size_of_image, size_of_headers) = struct.unpack_from("<II", data, optional + 56)
    if size_of_headers > len(data):
        raise Incomplete("cut inside its headers")
    table = optional + optional_size
    if table + 40 * sections > len(data):
        raise Incomplete("cut inside its section table")
    for i in range(sections):
        virtual_size, rva, raw_size, raw = struct.unpack_from("<IIII", data, table + 40 * i + 8)
        if raw_size and raw + raw_size > len(data):
            raise Incomplete("cut: section %d ends at byte %d of %d" % (i, raw + raw_size, len(data)))
        if rva + max(virtual_size, raw_size) > size_of_image:
            raise Incomplete("section %d lies beyond the image size" % i)
    if symbols_at:
        # The COFF symbol table (of an unstripped build), followed by its string table.
        strings_at = symbols_at + 18 * symbols
        if strings_at + 4 > len(data):
            raise Incomplete("cut inside its symbol table")
        (strings_size,) = struct.unpack_from("<I", data, strings_at)
        if strings_at + strings_size > len(data):
            raise Incomplete("cut inside its symbol table")
    security_offset, security_size = struct.unpack_from("<II", data, optional + 96 + 4 * 8)
    if security_size and security_offset + security_size > len(data):
        raise Incomplete("cut inside its signature")
    return security_size > 0


def main(paths):
    for path in paths:
        try:
            with open(path, "rb") as f:
                signed = check(f.read())
        except (OSError, struct.error, Incomplete) as error:
            print("%s: %s" % (path, error if str(error) else "not a complete image"), file=sys.stderr)
            return 1
        print("%s %s" % (path, "signed" if signed else "unsigned"))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
