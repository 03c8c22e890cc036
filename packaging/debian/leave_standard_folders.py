#!/usr/bin/env python3
"""Takes the machine's standard folders out of the data of Debian packages.

CPack lists in a package every folder above its files: /opt, /usr,
/usr/share, ... dpkg then counts the package among the owners of each, and
when it goes, removes every one of them that no other package lists and
that is empty. /opt is made by base-files' set-up and listed by no package,
so purging the only package in it took /opt away. Folders that every Debian
system has are therefore not listed: dpkg finds them there at unpacking,
and never removes them. Every other entry (the package's own folders, the
shared desktop folders, which dpkg shares with the packages that also list
them, and every file) is copied as it is, header and all.

    leave_standard_folders.py PACKAGE.deb...
"""
import gzip
import io
import lzma
import sys
import tarfile

# Made on every Debian system by base-files (its files or its set-up step).
STANDARD_FOLDERS = {
    "etc", "opt", "srv", "var", "var/lib", "var/opt", "usr", "usr/bin", "usr/lib", "usr/sbin",
    "usr/local", "usr/share", "usr/share/doc", "usr/share/man",
}

AR_MAGIC = b"!<arch>\n"


def read_ar(data):
    """The members of an ar archive, as (header, content) in their order."""
    if not data.startswith(AR_MAGIC):
        raise ValueError("not a Debian package (no ar archive)")
    members, at = [], len(AR_MAGIC)
    while at < len(data):
        header = data[at:at + 60]
        if len(header) != 60 or header[58:60] != b"`\n":
            raise ValueError("a damaged ar member header")
        size = int(header[48:58].decode("ascii").strip())
        content = data[at + 60:at + 60 + size]
        if len(content) != size:
            raise ValueError("a cut ar member")
        members.append((header, content))
        at += 60 + size + (size & 1)
    return members


def write_ar(members):
    out = bytearray(AR_MAGIC)
    for header, content in members:
        out += header[:48] + str(len(content)).encode("ascii").ljust(10) + b"`\n" + content
        if len(content) & 1:
            out += b"\n"
    return bytes(out)


def without_standard_folders(name, content):
    """The data tar, in the same compression, without the standard folders."""
    if name.endswith(".gz"):
        raw, pack = gzip.decompress(content), lambda b: gzip.compress(b, 9, mtime=0)
    elif name.endswith(".xz"):
        raw, pack = lzma.decompress(content), lambda b: lzma.compress(b, preset=6)
    elif name.endswith(".tar"):
        raw, pack = content, lambda b: b
    else:
        raise ValueError(f"{name}: a compression this step does not read")
    out = io.BytesIO()
    with tarfile.open(fileobj=io.BytesIO(raw), mode="r:") as source, \
            tarfile.open(fileobj=out, mode="w:", format=tarfile.GNU_FORMAT) as kept:
        for entry in source:
            path = entry.name.removeprefix("./").rstrip("/")
            if entry.isdir() and path in STANDARD_FOLDERS:
                continue
            kept.addfile(entry, source.extractfile(entry) if entry.isreg() else None)
    return pack(out.getvalue())


def rewrite(package):
    with open(package, "rb") as f:
        members = read_ar(f.read())
    rewritten = []
    for header, content in members:
        name = header[:16].decode("ascii").strip().rstrip("/")
        if name.startswith("data.tar"):
            content = without_standard_folders(name, content)
        rewritten.append((header, content))
    with open(package, "wb") as f:
        f.write(write_ar(rewritten))


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    for path in sys.argv[1:]:
        try:
            rewrite(path)
        except (OSError, ValueError, tarfile.TarError, EOFError, lzma.LZMAError) as error:
            sys.exit(f"{path}: {error}")
