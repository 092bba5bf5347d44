#!/usr/bin/env python3
"""Independent check of a xar archive (flat package).

Verifies the header, the zlib table of contents and its SHA-1 checksum in the heap,
and for every file its data range, its archived and extracted SHA-1 checksums and its
sizes; the ids must be distinct. Prints one line per entry ("path type mode uid gid"),
then "OK"; on a fault prints it and exits with status 1. With --extract DIR it also
writes every file's extracted content under the new folder DIR (folders as folders,
nothing else), as a reader independent of the stand-ins. With --aligned every stored
entry must start at a 4096-byte boundary of the file, as the stand-ins write them.
"""
import os
import hashlib
import struct
import sys
import xml.etree.ElementTree as ET
import zlib


def fail(message):
    print("FAULT: " + message)
    sys.exit(1)


def read_range(handle, offset, length):
    handle.seek(offset)
    data = handle.read(length)
    if len(data) != length:
        fail("range %d+%d is outside the file" % (offset, length))
    return data


def main(path, extract_dir=None, aligned=False):
    if extract_dir is not None:
        os.mkdir(extract_dir)
    with open(path, "rb") as handle:
        header = handle.read(28)
        if len(header) != 28:
            fail("short header")
        magic, header_size, version, toc_compressed, toc_inflated, algorithm = struct.unpack(">4sHHQQI", header)
        if magic != b"xar!" or header_size != 28 or version != 1 or algorithm != 1:
            fail("unexpected header %r" % (header,))
        compressed = read_range(handle, header_size, toc_compressed)
        toc = zlib.decompress(compressed)
        if len(toc) != toc_inflated:
            fail("table of contents inflates to %d bytes, header says %d" % (len(toc), toc_inflated))
        heap = header_size + toc_compressed
        root = ET.fromstring(toc)
        toc_element = root.find("toc")
        checksum = toc_element.find("checksum")
        if checksum is None or checksum.get("style") != "sha1":
            fail("no sha1 checksum of the table of contents")
        stored = read_range(handle, heap + int(checksum.findtext("offset")), int(checksum.findtext("size")))
        if hashlib.sha1(compressed).digest() != stored:
            fail("table of contents checksum mismatch")

        ids = set()
        ranges = []

        def visit(element, prefix):
            for item in element.findall("file"):
                name = item.findtext("name")
                if not name or "/" in name or name in (".", ".."):
                    fail("bad name %r" % (name,))
                file_id = item.get("id")
                if file_id in ids:
                    fail("id %s used twice" % file_id)
                ids.add(file_id)
                entry_path = prefix + name
                entry_type = item.findtext("type")
                print("%s %s %s %s %s" % (entry_path, entry_type, item.findtext("mode"),
                                          item.findtext("uid"), item.findtext("gid")))
                data = item.find("data")
                if entry_type == "file" and data is not None:
                    offset = int(data.findtext("offset"))
                    length = int(data.findtext("length"))
                    size = int(data.findtext("size"))
                    style = data.find("encoding").get("style")
                    if aligned and style == "application/octet-stream" and (heap + offset) % 4096:
                        fail("%s: stored data at file offset %d, not at a 4096-byte boundary"
                             % (entry_path, heap + offset))
                    raw = read_range(handle, heap + offset, length)
                    ranges.append((offset, offset + length, entry_path))
                    archived = data.find("archived-checksum")
                    extracted = data.find("extracted-checksum")
                    if archived.get("style") != "sha1" or extracted.get("style") != "sha1":
                        fail("%s: checksums are not sha1" % entry_path)
                    if hashlib.sha1(raw).hexdigest() != archived.text.strip():
                        fail("%s: archived checksum mismatch" % entry_path)
                    if style == "application/octet-stream":
                        content = raw
                    elif style == "application/x-gzip":
                        content = zlib.decompress(raw)
                    else:
                        fail("%s: unknown encoding %s" % (entry_path, style))
                    if len(content) != size:
                        fail("%s: %d bytes, declared %d" % (entry_path, len(content), size))
                    if hashlib.sha1(content).hexdigest() != extracted.text.strip():
                        fail("%s: extracted checksum mismatch" % entry_path)
                    if extract_dir is not None:
                        with open(os.path.join(extract_dir, entry_path), "xb") as target:
                            target.write(content)
                elif entry_type == "directory" and extract_dir is not None:
                    os.mkdir(os.path.join(extract_dir, entry_path))
                visit(item, entry_path + "/")

        visit(toc_element, "")
        ranges.sort()
        previous_end = int(checksum.findtext("offset")) + int(checksum.findtext("size"))
        for start, end, entry_path in ranges:
            if start < previous_end:
                fail("%s overlaps other data in the heap" % entry_path)
            previous_end = end
    print("OK")


if __name__ == "__main__":
    arguments = sys.argv[1:]
    aligned = "--aligned" in arguments
    if aligned:
        arguments.remove("--aligned")
    if len(arguments) == 1:
        main(arguments[0], aligned=aligned)
    elif len(arguments) == 3 and arguments[1] == "--extract":
        main(arguments[0], arguments[2], aligned)
    else:
        print("usage: xar_check.py PACKAGE [--extract DIR] [--aligned]")
        sys.exit(2)
