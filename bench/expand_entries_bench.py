#!/usr/bin/env python3
"""Benchmark of `pkgutil --expand` on packages with many entries (not run by ctest).

Writes two flat packages with its own small xar writer (not the stand-in under test):
  - folders:    one folder "Resources" holding N empty folders;
  - components: N top-level folders "NNNNNN.pkg", each a candidate component package
    whose PackageInfo is looked up; every hundredth holds one, with a small Scripts
    archive, so the unpacking of scripts is measured as well (more would not fit the
    16 MiB the reader allows for the table of contents).
For each it reports the wall time of `pkgutil --expand` (median of --repeat runs), the
peak resident memory (`/usr/bin/time`), the size of the inflated table of contents, to
which memory must stay proportional, and as the floor the file system sets, the time
`os.mkdir` takes to make N empty folders in the same place, run in turns with the
expansion, with the load average seen meanwhile. Nothing waits for a system-wide sync,
which on a shared machine would charge other processes' writes to the figures.

Usage: python3 bench/expand_entries_bench.py --build-dir build/bench [--entries N ...] [--repeat N] [--work-dir DIR]
"""
import argparse
import gzip
import hashlib
import os
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import time
import zlib

MIB = 1 << 20


def cpio_odc(entries):
    """A cpio "odc" archive of (name, mode, data) entries."""
    out = bytearray()
    for inode, (name, mode, data) in enumerate(entries + [("TRAILER!!!", 0, b"")], start=1):
        encoded = name.encode() + b"\0"
        out += b"070707" + b"".join(b"%0*o" % (width, value) for width, value in (
            (6, 0), (6, inode), (6, mode), (6, 0), (6, 80), (6, 1), (6, 0), (11, 0),
            (6, len(encoded)), (11, len(data))))
        out += encoded + data
    return bytes(out)


SCRIPTS = gzip.compress(cpio_odc([(".", 0o40755, b""), ("./postinstall", 0o100755, b"#!/bin/sh\nexit 0\n")]),
                        mtime=0)
PACKAGE_INFO = b'<pkg-info identifier="com.orvex.bench" version="1.0" format-version="2"/>\n'


class XarBuilder:
    """Writes the table of contents and heap of a xar archive; files are stored or zlib."""

    def __init__(self):
        self.toc = []
        self.heap = bytearray(20)  # the checksum of the table of contents comes first
        self.next_id = 1

    def open_entry(self, name, kind, mode):
        self.toc.append('<file id="%d"><name>%s</name><type>%s</type><mode>%04o</mode>'
                        % (self.next_id, name, kind, mode))
        self.next_id += 1

    def close_entry(self):
        self.toc.append("</file>")

    def folder(self, name, mode=0o755):
        self.open_entry(name, "directory", mode)

    def file(self, name, data, stored):
        self.open_entry(name, "file", 0o644)
        archived = data if stored else zlib.compress(data, 9)
        style = "application/octet-stream" if stored else "application/x-gzip"
        self.toc.append('<data><length>%d</length><offset>%d</offset><size>%d</size><encoding style="%s"/>'
                        '<archived-checksum style="sha1">%s</archived-checksum>'
                        '<extracted-checksum style="sha1">%s</extracted-checksum></data>'
                        % (len(archived), len(self.heap), len(data), style, hashlib.sha1(archived).hexdigest(),
                           hashlib.sha1(data).hexdigest()))
        self.heap += archived
        self.close_entry()

    def write(self, path):
        toc = ('<?xml version="1.0" encoding="UTF-8"?>\n<xar><toc>'
               '<checksum style="sha1"><offset>0</offset><size>20</size></checksum>'
               + "".join(self.toc) + "</toc></xar>\n").encode()
        compressed = zlib.compress(toc, 9)
        self.heap[0:20] = hashlib.sha1(compressed).digest()
        with open(path, "wb") as handle:
            handle.write(struct.pack(">4sHHQQI", b"xar!", 28, 1, len(compressed), len(toc), 1))
            handle.write(compressed)
            handle.write(self.heap)
        return len(toc)


def folders_package(path, count):
    xar = XarBuilder()
    xar.file("Distribution", b'<installer-gui-script minSpecVersion="2"><title>Bench</title>'
                             b'</installer-gui-script>\n', False)
    xar.folder("Resources")
    for i in range(count):
        xar.folder("d%06d" % i)
        xar.close_entry()
    xar.close_entry()
    return xar.write(path)


def components_package(path, count):
    xar = XarBuilder()
    for i in range(count):
        xar.folder("%06d.pkg" % i)
        if i % 100 == 0:
            xar.file("PackageInfo", PACKAGE_INFO, False)
            xar.file("Scripts", SCRIPTS, True)
        xar.close_entry()
    return xar.write(path)


def expand(pkgutil, package, target, rss_file):
    start = time.perf_counter()
    result = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", rss_file, pkgutil, "--expand", package, target],
                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    elapsed = time.perf_counter() - start
    if result.returncode != 0:
        sys.exit("pkgutil --expand %s failed:\n%s" % (package, result.stderr.decode(errors="replace")))
    with open(rss_file) as handle:
        rss = int(handle.read().split()[-1])
    shutil.rmtree(target)
    return elapsed, rss


def mkdir_floor(work, count):
    """Seconds to make count empty folders in one new folder of work."""
    folder = os.path.join(work, "floor")
    os.mkdir(folder)
    start = time.perf_counter()
    for i in range(count):
        os.mkdir(os.path.join(folder, "d%06d" % i))
    elapsed = time.perf_counter() - start
    shutil.rmtree(folder)
    return elapsed


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build-dir", required=True, help="CMake build folder with the stand-in pkgutil built")
    parser.add_argument("--entries", type=int, nargs="+", default=[10000, 40000, 100000],
                        help="entry counts to measure")
    parser.add_argument("--repeat", type=int, default=3, help="runs per figure, the median is reported")
    parser.add_argument("--work-dir", help="folder for the packages and the expanded folders (default: the build "
                                           "folder); its file system sets the floor, as every entry is a new inode")
    arguments = parser.parse_args()

    pkgutil = os.path.join(os.path.abspath(arguments.build_dir), "libexec", "orvex-customization-tool", "pkgutil")
    for tool in (pkgutil, "/usr/bin/time"):
        if not os.access(tool, os.X_OK):
            sys.exit("missing %s (build the target pkgutil; scripts/setup installs time)" % tool)

    work = tempfile.mkdtemp(prefix="expand-bench-", dir=os.path.abspath(arguments.work_dir or arguments.build_dir))
    try:
        print("%-11s %8s %10s %10s %12s %12s  %s" % ("shape", "entries", "expand", "peak RSS", "inflated TOC",
                                                     "mkdir floor", "load"))
        for shape, build in (("folders", folders_package), ("components", components_package)):
            for count in arguments.entries:
                package = os.path.join(work, "%s-%d.pkg" % (shape, count))
                toc_size = build(package, count)
                runs, floors, loads = [], [], []
                for _ in range(arguments.repeat):
                    loads.append(os.getloadavg()[0])
                    runs.append(expand(pkgutil, package, os.path.join(work, "expanded"), os.path.join(work, "rss")))
                    floors.append(mkdir_floor(work, count))
                loads.append(os.getloadavg()[0])
                print("%-11s %8d %8.2f s %6.1f MiB %8.1f MiB %10.2f s  %.1f-%.1f"
                      % (shape, count, statistics.median(r[0] for r in runs), max(r[1] for r in runs) / 1024,
                         toc_size / MIB, statistics.median(floors), min(loads), max(loads)))
                sys.stdout.flush()
                os.remove(package)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
