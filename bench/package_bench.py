#!/usr/bin/env python3
"""Benchmark of the package stand-ins (not run by ctest).

Builds a synthetic flat package with a large random Payload (1 GiB, and 4 GiB when the
disk has room; --sizes chooses), then reports in one run:
  - expand + edit + flatten, the tool's whole package build, against `cp` of the same
    input file (the edit is a line appended to postinstall, as the tool's edits are tiny):
    once as the sum of the three steps, each timed alone after sync, and once as the tool
    runs it, the steps one after the other and the expanded folder removed before the
    closing sync, so that only the package has to reach the disk (the targets use this one);
  - bsdtar's extract + create of the same input, for comparison;
  - openssl's SHA-1 of the input: expand and flatten each hash the payload once;
  - the peak resident memory of each stand-in;
  - the time of `installer -pkginfo -pkg` at 1 MiB and at the large payload.
Every timed step starts after `sync`, so it does not pay for the previous step's
write-back. Each figure is given twice: with the output left in the page cache, and
with the time to write it to disk (`sync`) included. Each is the median of --repeat runs.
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


def run(arguments, rss_file=None, durable=False, settle=True):
    """Runs a command after sync (unless settle is False); returns its wall time in seconds and
    its peak RSS in KiB. With durable set, the time includes writing the command's output to
    disk (sync)."""
    if settle:
        os.sync()
    command = arguments
    if rss_file:
        command = ["/usr/bin/time", "-f", "%M", "-o", rss_file] + arguments
    start = time.perf_counter()
    result = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    if durable:
        os.sync()
    elapsed = time.perf_counter() - start
    if result.returncode != 0:
        sys.exit("failed: %s\n%s" % (" ".join(arguments), result.stderr.decode(errors="replace")))
    rss = int(open(rss_file).read().split()[-1]) if rss_file else 0
    return elapsed, rss


def remove(path):
    if os.path.isdir(path) and not os.path.islink(path):
        shutil.rmtree(path)
    elif os.path.lexists(path):
        os.remove(path)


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


def measure_mode(tools, work, package, durable, figures):
    pkgutil = tools[0]
    rss_file = os.path.join(work, "rss")
    copy = os.path.join(work, "copy.pkg")
    figures["cp"].append(run(["cp", package, copy], durable=durable)[0])
    remove(copy)

    expanded = os.path.join(work, "expanded")
    output = os.path.join(work, "output.pkg")
    seconds_expand, rss_expand = run([pkgutil, "--expand", package, expanded], rss_file, durable)
    start = time.perf_counter()
    with open(os.path.join(expanded, COMPONENT, "Scripts", "postinstall"), "a") as handle:
        handle.write("# edited\n")
    seconds_edit = time.perf_counter() - start
    seconds_flatten, rss_flatten = run([pkgutil, "--flatten", expanded, output], rss_file, durable)
    figures["expand"].append(seconds_expand)
    figures["flatten"].append(seconds_flatten)
    figures["build"].append(seconds_expand + seconds_edit + seconds_flatten)
    figures["rss_expand"].append(rss_expand)
    figures["rss_flatten"].append(rss_flatten)
    remove(expanded)
    remove(output)

    # The build as the tool runs it: the expanded folder is a temporary one, removed once the
    # package is flattened, so only the package has to reach the disk.
    os.sync()
    start = time.perf_counter()
    run([pkgutil, "--expand", package, expanded], settle=False)
    with open(os.path.join(expanded, COMPONENT, "Scripts", "postinstall"), "a") as handle:
        handle.write("# edited\n")
    run([pkgutil, "--flatten", expanded, output], settle=False)
    remove(expanded)
    if durable:
        os.sync()
    figures["tool_build"].append(time.perf_counter() - start)
    remove(output)

    # bsdtar stores the data uncompressed, as a package stores its Payload; its default
    # (gzip for every file) spends most of its time compressing random data.
    extracted = os.path.join(work, "bsdtar-x")
    os.makedirs(extracted)
    seconds_extract = run(["bsdtar", "-xf", package, "-C", extracted], durable=durable)[0]
    created = os.path.join(work, "bsdtar.pkg")
    seconds_create = run(["bsdtar", "-cf", created, "--format", "xar", "--options", "xar:compression=none",
                          "-C", extracted, "."], durable=durable)[0]
    figures["bsdtar"].append(seconds_extract + seconds_create)
    remove(extracted)
    remove(created)


def measure(tools, work, package, repeat):
    result = {}
    for mode in ("cache", "disk"):
        figures = {k: [] for k in ("cp", "expand", "flatten", "build", "tool_build", "bsdtar", "rss_expand",
                                   "rss_flatten")}
        for _ in range(repeat):
            measure_mode(tools, work, package, mode == "disk", figures)
        result[mode] = {k: (max(v) if k.startswith("rss") else statistics.median(v)) for k, v in figures.items()}
    result["sha1"] = statistics.median(run(["openssl", "dgst", "-sha1", package])[0] for _ in range(repeat))
    result["rss_installer"] = run([tools[1], "-pkginfo", "-pkg", package], os.path.join(work, "rss"))[1]
    return result


def report(size, figures):
    cache, disk = figures["cache"], figures["disk"]
    print("%d GiB payload                       page cache        written to disk" % (size // GIB))
    for label, key in (("cp", "cp"), ("pkgutil --expand", "expand"), ("pkgutil --flatten", "flatten")):
        print("  %-33s %6.2f s          %6.2f s" % (label, cache[key], disk[key]))
    for label, key in (("build: expand + edit + flatten", "build"), ("the same, as the tool runs it", "tool_build"),
                       ("bsdtar -x + -c", "bsdtar")):
        print("  %-33s %6.2f s %5.2fx cp %6.2f s %5.2fx cp"
              % (label, cache[key], cache[key] / cache["cp"], disk[key], disk[key] / disk["cp"]))
    print("  openssl dgst -sha1: %.2f s = %.2fx cp from the page cache (expand must verify the payload: one pass)"
          % (figures["sha1"], figures["sha1"] / cache["cp"]))
    print("  peak RSS: expand %.1f MiB, flatten %.1f MiB, installer %.1f MiB"
          % (max(cache["rss_expand"], disk["rss_expand"]) / 1024, max(cache["rss_flatten"], disk["rss_flatten"]) / 1024,
             figures["rss_installer"] / 1024))
    print("  installer -pkginfo: %.1f ms, %.1f ms at 1 MiB: %.2fx"
          % (figures["pkginfo"] * 1000, figures["pkginfo_small"] * 1000, figures["pkginfo"] / figures["pkginfo_small"]))
    sys.stdout.flush()


# Limits of the package build against cp of the input: with the output in the page cache,
# with it written to disk, and how much the ratio may grow from 1 GiB to 4 GiB.
CACHE_LIMIT = 2.5
DISK_LIMIT = 2.0
GROWTH_LIMIT = 1.2
RSS_LIMIT_MIB = 64


def target(label, value, limit, unit="x"):
    """One target line: the measured value, its limit and whether it is met."""
    print("  %-62s %7.2f%s  limit %5.2f%s  %s"
          % (label, value, unit, limit, unit, "met" if value <= limit else "MISSED"))


def report_targets(name, ratios, rss_mib, beaten=None):
    """ratios: {size: {"cache": build/cp, "disk": build/(cp + sync)}}; rss_mib: {size: MiB};
    beaten: {size: {mode: build/bsdtar}} when the build is to beat bsdtar."""
    print("targets of %s" % name)
    for size in sorted(ratios):
        gib = size // GIB
        target("%d GiB, page cache: build / cp" % gib, ratios[size]["cache"], CACHE_LIMIT)
        target("%d GiB, on disk: build / (cp + sync)" % gib, ratios[size]["disk"], DISK_LIMIT)
        target("%d GiB: peak RSS" % gib, rss_mib[size], RSS_LIMIT_MIB, " MiB")
        for mode in sorted((beaten or {}).get(size, {})):
            target("%d GiB, %s: build / bsdtar -x + -c" % (gib, "page cache" if mode == "cache" else "on disk"),
                   beaten[size][mode], 1.0)
    if GIB in ratios and 4 * GIB in ratios:
        for mode, label in (("cache", "page cache"), ("disk", "on disk")):
            target("%s: ratio at 4 GiB / ratio at 1 GiB" % label,
                   ratios[4 * GIB][mode] / ratios[GIB][mode], GROWTH_LIMIT)
    sys.stdout.flush()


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
    parser.add_argument("--repeat", type=int, default=3, help="runs per figure, the median is reported")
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
        ratios, rss_mib, beaten = {}, {}, {}
        for size in sizes:
            package = build_package(tools[0], work, size, "big")
            figures = measure(tools, work, package, arguments.repeat)
            figures["pkginfo_small"], figures["pkginfo"] = pkginfo_times(tools[1], small, package)
            remove(package)
            report(size, figures)
            ratios[size] = {mode: figures[mode]["tool_build"] / figures[mode]["cp"] for mode in ("cache", "disk")}
            beaten[size] = {mode: figures[mode]["tool_build"] / figures[mode]["bsdtar"] for mode in ("cache", "disk")}
            rss_mib[size] = max(figures[mode][key] for mode in ("cache", "disk")
                                for key in ("rss_expand", "rss_flatten")) / 1024
        report_targets("the package build as the tool runs it", ratios, rss_mib, beaten)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
