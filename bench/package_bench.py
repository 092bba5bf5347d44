#!/usr/bin/env python3
"""Benchmark of the package stand-ins (not run by ctest).

Builds a synthetic flat package with a large random Payload (1 GiB, and 4 GiB when the
disk has room; --sizes chooses), then measures, each against its anchor in the same run
(--repeat alternating pairs, the order swapped every round, the median of each side and
of the pairs' ratios reported with the load average seen during the pairs):
  - pkgutil --expand, against `cp IN OUT` (neither flushes its output);
  - pkgutil --flatten of the expanded folder, which flushes its package before it
    renames it into place, against `cp IN OUT && sync -d OUT`, the copy made durable the
    same way (fdatasync of that one file, never a system-wide sync);
  - the tool's whole package build as the window runs it: expand, a line appended to
    postinstall (the tool's edits are that small), flatten, the expanded folder removed,
    against `cp IN OUT && sync -d OUT`;
  - bsdtar's extract and create of the same input (stored, as a package stores its
    Payload; the created archive flushed with sync -d), against the same anchor;
  - openssl's SHA-1 of the input (expand and flatten each hash the payload once);
  - the peak resident memory of each stand-in;
  - the time of `installer -pkginfo -pkg` at 1 MiB and at the large payload.
The last lines check the targets, each with its measured ratio and its limit.

Usage: python3 bench/package_bench.py --build-dir build/bench [--work-dir DIR] [--repeat N] [--sizes 1,4]
"""
import argparse
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

GIB = 1 << 30
MIB = 1 << 20

DISTRIBUTION = """<?xml version="1.0" encoding="utf-8"?>
<installer-gui-script minSpecVersion="2">
    <title>Orvex PDF Editor</title>
    <choices-outline><line choice="default"><line choice="com.orvex.pdfeditor"/></line></choices-outline>
    <choice id="default" title="Orvex PDF Editor"/>
    <choice id="com.orvex.pdfeditor" visible="false" title="Orvex PDF Editor Application">
        <pkg-ref id="com.orvex.pdfeditor"/>
    </choice>
    <pkg-ref id="com.orvex.pdfeditor" version="2025.3.0">#Orvex_PDF_Editor.pkg</pkg-ref>
</installer-gui-script>
"""
PACKAGE_INFO = '<pkg-info identifier="com.orvex.pdfeditor" version="2025.3.0" format-version="2"/>\n'
POSTINSTALL = '#!/bin/sh\nbigversion="2025.3.0.18450"\neditorXmlFileCopy=0\nsetdefaultpdf=0\nplistValue=""\nexit 0\n'
COMPONENT = "Orvex_PDF_Editor.pkg"


def write(path, content, mode=0o644):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as handle:
        handle.write(content)
    os.chmod(path, mode)


def random_file(path, size):
    with open("/dev/urandom", "rb") as source, open(path, "wb") as target:
        left = size
        while left:
            chunk = source.read(min(left, 16 * MIB))
            target.write(chunk)
            left -= len(chunk)


def check(arguments, result):
    if result.returncode != 0:
        sys.exit("failed: %s\n%s" % (" ".join(arguments), result.stderr.decode(errors="replace")))


def run(arguments, rss_file=None):
    """Runs a command; returns its wall time in seconds and its peak RSS in KiB (0 without
    rss_file)."""
    command = arguments
    if rss_file:
        command = ["/usr/bin/time", "-f", "%M", "-o", rss_file] + arguments
    start = time.perf_counter()
    result = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    elapsed = time.perf_counter() - start
    check(arguments, result)
    rss = int(open(rss_file).read().split()[-1]) if rss_file else 0
    return elapsed, rss


def run_all(commands):
    """Runs the commands one after the other; returns their wall time together."""
    start = time.perf_counter()
    for arguments in commands:
        check(arguments, subprocess.run(arguments, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE))
    return time.perf_counter() - start


def remove(path):
    if os.path.isdir(path) and not os.path.islink(path):
        shutil.rmtree(path)
    elif os.path.lexists(path):
        os.remove(path)


def copy_anchor(package, work, durable):
    """`cp IN OUT`, and with durable `&& sync -d OUT`: the copy's data flushed to disk, as a
    package is flushed before success; its wall time."""
    copy = os.path.join(work, "copy.pkg")
    commands = [["cp", package, copy]] + ([["sync", "-d", copy]] if durable else [])
    seconds = run_all(commands)
    remove(copy)
    return seconds


class Pairs:
    """Alternating pairs of an anchor and a subject, the order swapped every round; both
    are functions returning seconds."""

    def __init__(self):
        self.anchor, self.subject, self.loads = [], [], []

    def measure(self, anchor, subject, round_index):
        self.loads.append(os.getloadavg()[0])
        if round_index % 2 == 0:
            self.anchor.append(anchor())
            self.subject.append(subject())
        else:
            self.subject.append(subject())
            self.anchor.append(anchor())
        self.loads.append(os.getloadavg()[0])

    def ratio(self):
        """The median of the pairs' ratios."""
        return statistics.median(s / a for s, a in zip(self.subject, self.anchor))

    def line(self, label, anchor_label):
        return ("  %-44s %7.2f s  %-16s %6.2f s  %5.2fx  (%d pairs, load %.1f-%.1f)"
                % (label, statistics.median(self.subject), anchor_label, statistics.median(self.anchor), self.ratio(),
                   len(self.subject), min(self.loads), max(self.loads)))


def build_package(pkgutil, work, payload_size, name):
    tree = os.path.join(work, name + "-tree")
    write(os.path.join(tree, "Distribution"), DISTRIBUTION)
    write(os.path.join(tree, "Resources", "en.lproj", "Welcome.rtf"), "{\\rtf1 Welcome}\n")
    write(os.path.join(tree, COMPONENT, "PackageInfo"), PACKAGE_INFO)
    random_file(os.path.join(tree, COMPONENT, "Bom"), 64 * 1024)
    random_file(os.path.join(tree, COMPONENT, "Payload"), payload_size)
    write(os.path.join(tree, COMPONENT, "Scripts", "preinstall"), "#!/bin/sh\nexit 0\n", 0o755)
    write(os.path.join(tree, COMPONENT, "Scripts", "postinstall"), POSTINSTALL, 0o755)
    package = os.path.join(work, name + ".pkg")
    run([pkgutil, "--flatten", tree, package])
    remove(tree)
    return package


def edit(expanded):
    with open(os.path.join(expanded, COMPONENT, "Scripts", "postinstall"), "a") as handle:
        handle.write("# edited\n")


def measure(tools, work, package, repeat):
    pkgutil, installer = tools
    rss_file = os.path.join(work, "rss")
    expanded = os.path.join(work, "expanded")
    output = os.path.join(work, "output.pkg")
    figures = {k: Pairs() for k in ("expand", "flatten", "build", "bsdtar", "sha1")}
    rss = {"expand": 0, "flatten": 0}

    def expand():
        remove(expanded)
        seconds, peak = run([pkgutil, "--expand", package, expanded], rss_file)
        rss["expand"] = max(rss["expand"], peak)
        return seconds

    def flatten():
        seconds, peak = run([pkgutil, "--flatten", expanded, output], rss_file)
        rss["flatten"] = max(rss["flatten"], peak)
        remove(output)
        return seconds

    def build():
        # As the tool runs it: the expanded folder is a temporary one, removed once the
        # package is flattened (and flushed by pkgutil).
        remove(expanded)
        start = time.perf_counter()
        run([pkgutil, "--expand", package, expanded])
        edit(expanded)
        run([pkgutil, "--flatten", expanded, output])
        remove(expanded)
        seconds = time.perf_counter() - start
        remove(output)
        return seconds

    def bsdtar():
        # bsdtar stores the data uncompressed, as a package stores its Payload; its default
        # (gzip for every file) spends most of its time compressing random data.
        extracted = os.path.join(work, "bsdtar-x")
        created = os.path.join(work, "bsdtar.pkg")
        os.makedirs(extracted)
        seconds = run_all([["bsdtar", "-xf", package, "-C", extracted],
                           ["bsdtar", "-cf", created, "--format", "xar", "--options", "xar:compression=none",
                            "-C", extracted, "."],
                           ["sync", "-d", created]])
        remove(extracted)
        remove(created)
        return seconds

    def plain_copy():
        return copy_anchor(package, work, False)

    def durable_copy():
        return copy_anchor(package, work, True)

    for i in range(repeat):
        figures["expand"].measure(plain_copy, expand, i)
        edit(expanded)
        figures["flatten"].measure(durable_copy, flatten, i)
        remove(expanded)
        figures["build"].measure(durable_copy, build, i)
        figures["bsdtar"].measure(durable_copy, bsdtar, i)
        figures["sha1"].measure(plain_copy, lambda: run(["openssl", "dgst", "-sha1", package])[0], i)
    figures["rss"] = rss
    figures["rss_installer"] = run([installer, "-pkginfo", "-pkg", package], rss_file)[1]
    return figures


def report(size, figures):
    print("%d GiB payload" % (size // GIB))
    for label, key, anchor in (("pkgutil --expand", "expand", "cp"),
                               ("pkgutil --flatten (flushes its package)", "flatten", "cp && sync -d"),
                               ("build: expand + edit + flatten", "build", "cp && sync -d"),
                               ("bsdtar -x + -c, sync -d of the archive", "bsdtar", "cp && sync -d"),
                               ("openssl dgst -sha1, one pass", "sha1", "cp")):
        print(figures[key].line(label, anchor))
    print("  peak RSS: expand %.1f MiB, flatten %.1f MiB, installer %.1f MiB"
          % (figures["rss"]["expand"] / 1024, figures["rss"]["flatten"] / 1024, figures["rss_installer"] / 1024))
    print("  installer -pkginfo: %.1f ms, %.1f ms at 1 MiB: %.2fx"
          % (figures["pkginfo"] * 1000, figures["pkginfo_small"] * 1000, figures["pkginfo"] / figures["pkginfo_small"]))
    sys.stdout.flush()


# Limits of the package build against its anchors: the build in the page cache (the
# build's time against plain cp), on disk (against cp && sync -d), and how much the ratio
# may grow from 1 GiB to 4 GiB.
CACHE_LIMIT = 2.5
DISK_LIMIT = 2.0
GROWTH_LIMIT = 1.2
RSS_LIMIT_MIB = 64


def target(label, value, limit, unit="x"):
    """One target line: the measured value, its limit and whether it is met."""
    print("  %-62s %7.2f%s  limit %5.2f%s  %s"
          % (label, value, unit, limit, unit, "met" if value <= limit else "MISSED"))


def report_growth(ratios):
    """ratios: {size: ratio}; the growth of the ratio from 1 GiB to 4 GiB."""
    if GIB in ratios and 4 * GIB in ratios:
        target("ratio at 4 GiB / ratio at 1 GiB", ratios[4 * GIB] / ratios[GIB], GROWTH_LIMIT)


def parse_sizes(text):
    return [int(part) * GIB for part in text.split(",") if part]


def pkginfo_times(installer, small, big, runs=41):
    """Median times of installer -pkginfo on both packages, run in turns so drift hits both alike."""
    small_times, big_times = [], []
    for _ in range(runs):
        small_times.append(run([installer, "-pkginfo", "-pkg", small])[0])
        big_times.append(run([installer, "-pkginfo", "-pkg", big])[0])
    return statistics.median(small_times), statistics.median(big_times)


def default_sizes(work):
    # The largest step holds the input, the expanded copy and the output: 3 payloads, plus margin.
    sizes = [GIB]
    if shutil.disk_usage(work).free > 3 * 4 * GIB + 2 * GIB:
        sizes.append(4 * GIB)
    return sizes


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build-dir", required=True, help="CMake build folder with the stand-ins built")
    parser.add_argument("--work-dir", help="folder for the big files (default: a new folder in the build folder)")
    parser.add_argument("--repeat", type=int, default=5, help="alternating pairs per figure (at least 5)")
    parser.add_argument("--sizes", type=parse_sizes, help="payload sizes in GiB, comma-separated (default: 1,4 "
                        "when the disk has room for 4 GiB, else 1)")
    arguments = parser.parse_args()

    libexec = os.path.join(os.path.abspath(arguments.build_dir), "libexec", "orvex-customization-tool")
    tools = (os.path.join(libexec, "pkgutil"), os.path.join(libexec, "installer"))
    for tool in tools + ("/usr/bin/time",):
        if not os.access(tool, os.X_OK):
            sys.exit("missing %s (build the targets pkgutil and installer; scripts/setup installs time)" % tool)
    if not shutil.which("bsdtar"):
        sys.exit("missing bsdtar (scripts/setup installs libarchive-tools)")

    # A stopped run still removes its big files.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit("stopped"))
    work = tempfile.mkdtemp(prefix="package-bench-", dir=arguments.work_dir or os.path.abspath(arguments.build_dir))
    try:
        sizes = arguments.sizes or default_sizes(work)
        small = build_package(tools[0], work, MIB, "small")
        cache, disk, beaten, rss_mib = {}, {}, {}, {}
        for size in sizes:
            package = build_package(tools[0], work, size, "big")
            figures = measure(tools, work, package, arguments.repeat)
            figures["pkginfo_small"], figures["pkginfo"] = pkginfo_times(tools[1], small, package)
            remove(package)
            report(size, figures)
            # The old page-cache target: the build (which flushes its package) against plain cp.
            cache[size] = statistics.median(figures["build"].subject) / statistics.median(figures["expand"].anchor)
            disk[size] = figures["build"].ratio()
            beaten[size] = statistics.median(figures["build"].subject) / statistics.median(figures["bsdtar"].subject)
            rss_mib[size] = max(figures["rss"].values()) / 1024
        print("targets of the package build as the tool runs it")
        for size in sorted(disk):
            gib = size // GIB
            target("%d GiB: build / cp" % gib, cache[size], CACHE_LIMIT)
            target("%d GiB: build / (cp && sync -d)" % gib, disk[size], DISK_LIMIT)
            target("%d GiB: build / (bsdtar -x + -c, sync -d)" % gib, beaten[size], 1.0)
            target("%d GiB: peak RSS" % gib, rss_mib[size], RSS_LIMIT_MIB, " MiB")
        report_growth(disk)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
