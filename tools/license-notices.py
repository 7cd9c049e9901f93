#!/usr/bin/env python3
"""Writes the licence notices of the libraries that the mingw-w64 tool chain links statically
into Nomiku.exe and Vexal.dll, read from the copyright files of the installed Debian packages:

  - the mingw-w64 runtime (start-up code and libmingwex, "mingw-w64-crt") and winpthreads,
    from the machine-readable copyright file of mingw-w64-i686-dev;
  - libgcc and libstdc++ (GPL version 3 with the GCC Runtime Library Exception), from the
    copyright file of gcc-mingw-w64-base.

    tools/license-notices.py [<mingw-w64 copyright> <gcc copyright>] > Licenses.txt

Ends with exit code 1 when a file or a part it needs is missing.
"""
import fnmatch
import os
import re
import sys
import textwrap

MINGW = "/usr/share/doc/mingw-w64-i686-dev/copyright"
GCC = "/usr/share/doc/gcc-mingw-w64-base/copyright"
# Parts of mingw-w64 that end up in the binaries (a paragraph counts when one of its file
# patterns covers a file below one of these folders, or is the catch-all "*").
LINKED = ("mingw-w64-crt/", "mingw-w64-libraries/winpthreads/")
NOT_LINKED = ("mingw-w64-libraries/winpthreads/tests_pthread/",)


class Missing(Exception):
    pass


def product_names():
    """The product's names, from cmake/product_names.cmake (where they are written once)."""
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "cmake",
                        "product_names.cmake")
    with open(path, encoding="utf-8") as f:
        return dict(re.findall(r'^set\((NOMIKU_[A-Z_]+) "([^"]*)"\)$', f.read(), re.MULTILINE))


def paragraphs(text):
    """DEP-5 paragraphs as lists of (field, first line, continuation lines)."""
    result = []
    for block in text.split("\n\n"):
        fields = []
        for line in block.split("\n"):
            if not line.strip():
                continue
            if line[0] in " \t" and fields:
                fields[-1][2].append(line)
            elif ":" in line:
                name, value = line.split(":", 1)
                fields.append((name.strip(), value.strip(), []))
        if fields:
            result.append(fields)
    return result


def field(paragraph, name):
    for entry in paragraph:
        if entry[0] == name:
            return entry
    return None


def body(lines):
    return "\n".join("" if l.strip() == "." else l[1:] if l.startswith(" ") else l.strip()
                     for l in lines)


def is_linked(patterns):
    for pattern in patterns:
        if pattern == "*":
            return True
        if any(pattern.startswith(p) for p in NOT_LINKED):
            continue
        if any(pattern.startswith(p) or fnmatch.fnmatch(p + "x", pattern) for p in LINKED):
            return True
    return False


def mingw_notices(path):
    with open(path, encoding="utf-8") as f:
        parsed = paragraphs(f.read())
    texts = {}
    for paragraph in parsed:
        entry = field(paragraph, "License")
        if entry and entry[2]:
            texts.setdefault(entry[1], body(entry[2]))
    out = []
    used = []
    for paragraph in parsed:
        files = field(paragraph, "Files")
        if not files:
            continue
        patterns = [files[1]] + [l.strip() for l in files[2]]
        if not is_linked(patterns):
            continue
        copyright = field(paragraph, "Copyright")
        licence = field(paragraph, "License")
        shown = [p for p in patterns if p == "*" or p.startswith(LINKED)]
        out.append(textwrap.fill("Files: " + ", ".join(shown), 96, subsequent_indent="       "))
        if copyright:
            out.append("Copyright: " + "\n           ".join(
                [copyright[1]] + [l.strip() for l in copyright[2]]))
        if licence:
            out.append("License: " + licence[1])
            for name in licence[1].split(" and "):
                if name not in used:
                    used.append(name)
        out.append("")
    if not any(p.startswith("Files: mingw-w64-libraries/winpthreads/") for p in out):
        raise Missing("%s names no winpthreads files" % path)
    for name in used:
        if name in texts:
            out.append("License %s:" % name)
            out.append(textwrap.indent(texts[name], "  "))
            out.append("")
    return "\n".join(out)


def gcc_notices(path):
    with open(path, encoding="utf-8") as f:
        text = f.read()
    start = text.find("The following runtime libraries are licensed")
    end = text.find("\n\n", text.find(" - libstdc++-v3", start))
    exception = text.find("GCC RUNTIME LIBRARY EXCEPTION")
    exception_end = text.find("requirements of the license of GCC.", exception)
    if min(start, end, exception, exception_end) < 0:
        raise Missing("%s does not hold the GCC Runtime Library Exception" % path)
    return (text[start:end].strip() + "\n\n" +
            text[exception:exception_end + len("requirements of the license of GCC.")] + "\n")


def main():
    mingw, gcc = (sys.argv[1], sys.argv[2]) if len(sys.argv) == 3 else (MINGW, GCC)
    names = product_names()
    try:
        parts = [
            "Licence notices of the libraries built into %s and %s" %
            (names["NOMIKU_PROGRAM_FILE"], names["NOMIKU_LIBRARY_FILE"]),
            "",
            "Both files are built with the mingw-w64 tool chain of GCC, which links parts of its",
            "runtime libraries into them. Their notices follow, as Debian ships them.",
            "",
            "1. mingw-w64 runtime and winpthreads (from the Debian package mingw-w64-i686-dev)",
            "",
            mingw_notices(mingw),
            "2. GCC runtime libraries: libgcc and libstdc++ (from the Debian package",
            "   gcc-mingw-w64-base)",
            "",
            gcc_notices(gcc),
        ]
    except (OSError, Missing) as error:
        sys.stderr.write("license-notices.py: %s\n" % error)
        return 1
    sys.stdout.write("\n".join(parts))
    return 0


if __name__ == "__main__":
    sys.exit(main())
