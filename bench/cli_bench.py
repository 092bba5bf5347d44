#!/usr/bin/env python3
"""Benchmark of orvex-customize package (not run by ctest).

Builds the synthetic flat package of package_bench.py with a 1 GiB Payload, and with 4 GiB
when the disk has room (--sizes chooses), and times, each against the anchor
`cp IN OUT && sync -d OUT` (the copy made durable the way the package is: fdatasync of
that file, never a system-wide sync) in --repeat alternating pairs, the order swapped
every round:
  - orvex-customize package, the pass-through build (the package check of both
    editions, the report of the input, the settings' template check, the build, the
    flush of the package and its folder, the SHA-256 of the report);
  - the same run again over its own output with the same SOURCE_DATE_EPOCH, which then
    leaves the output alone ("changed": false);
  - orvex-customize package --via-pkgutil: pkgutil --expand, the edits, pkgutil --flatten;
  - the window's build with the stand-ins: CPackageBuilder::Build through pkgutil, as
    Save runs it on its worker thread once the pages are gathered (bench_packagebuild);
and the peak resident memory of orvex-customize. Each line gives the median of each side,
the median of the pairs' ratios, and the load average seen during the pairs. The last
lines check the targets of orvex-customize package.

Usage: python3 bench/cli_bench.py --build-dir build/bench [--work-dir DIR] [--repeat N] [--sizes 1,4]
"""
import argparse
import json
import os
import shutil
import signal
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from package_bench import (GIB, Pairs, build_package, copy_anchor, parse_sizes, remove, report_growth,  # noqa: E402
                           run, target)

SETTINGS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "fixtures", "settings",
                        "ProfStore_editor.xml")
RATIO_LIMIT = 1.3
RSS_LIMIT_MIB = 64


def default_sizes(work):
    # The input, the output and the anchor's copy, plus margin.
    sizes = [GIB]
    if shutil.disk_usage(work).free > 3 * 4 * GIB + 2 * GIB:
        sizes.append(4 * GIB)
    return sizes


def measure(tools, work, package, repeat):
    pkgutil, engine, cli = tools
    output = os.path.join(work, "out.pkg")
    rss_file = os.path.join(work, "rss")
    figures = {k: Pairs() for k in ("cli", "again", "via", "window")}
    peak = [0]

    def cli_run(*options):
        seconds, rss = run([cli, "package", "--quiet", "--json", "--settings", SETTINGS] + list(options) +
                           [package, output], rss_file)
        peak[0] = max(peak[0], rss)
        return seconds

    def fresh(subject):
        def measured():
            remove(output)
            seconds = subject()
            return seconds
        return measured

    def anchor():
        return copy_anchor(package, work, True)

    for i in range(repeat):
        figures["cli"].measure(anchor, fresh(cli_run), i)
        # The output of the run before has the bytes this run would write.
        figures["again"].measure(anchor, cli_run, i)
        figures["via"].measure(anchor, fresh(lambda: cli_run("--via-pkgutil")), i)
        figures["window"].measure(anchor, fresh(lambda: run([engine, SETTINGS, package, output])[0]), i)
    remove(output)
    return figures, peak[0] / 1024


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build-dir", required=True, help="CMake build folder configured with -DORVEX_BUILD_BENCH=ON")
    parser.add_argument("--work-dir", help="folder for the big files (default: a new folder in the build folder)")
    parser.add_argument("--repeat", type=int, default=5, help="alternating pairs per figure (at least 5)")
    parser.add_argument("--sizes", type=parse_sizes, help="payload sizes in GiB, comma-separated (default: 1,4 "
                        "when the disk has room for 4 GiB, else 1)")
    arguments = parser.parse_args()

    build = os.path.abspath(arguments.build_dir)
    tools = (os.path.join(build, "libexec", "orvex-customization-tool", "pkgutil"),
             os.path.join(build, "bin", "bench_packagebuild"), os.path.join(build, "bin", "orvex-customize"))
    for tool in tools + ("/usr/bin/time",):
        if not os.access(tool, os.X_OK):
            sys.exit("missing %s (build the target bench_packagebuild with -DORVEX_BUILD_BENCH=ON)" % tool)

    # The same package bytes on every run, so the second run finds its output unchanged.
    os.environ["SOURCE_DATE_EPOCH"] = "1700000000"
    signal.signal(signal.SIGTERM, lambda *_: sys.exit("stopped"))
    work = tempfile.mkdtemp(prefix="cli-bench-", dir=arguments.work_dir or build)
    try:
        ratios, rss_mib, results = {}, {}, {}
        for size in arguments.sizes or default_sizes(work):
            package = build_package(tools[0], work, size, "big")
            figures, rss_mib[size] = measure(tools, work, package, arguments.repeat)
            remove(package)
            print("%d GiB payload, each against cp IN OUT && sync -d OUT" % (size // GIB))
            for label, key in (("orvex-customize package", "cli"),
                               ("orvex-customize package, output unchanged", "again"),
                               ("orvex-customize package --via-pkgutil", "via"),
                               ("the window's build (CPackageBuilder::Build)", "window")):
                print(figures[key].line(label, "cp && sync -d"))
            print("  peak RSS of orvex-customize: %.1f MiB" % rss_mib[size])
            sys.stdout.flush()
            ratios[size] = figures["cli"].ratio()
            results[size // GIB] = {key: {"subject": pairs.subject, "anchor": pairs.anchor, "load": pairs.loads}
                                    for key, pairs in figures.items()}
        print("targets of orvex-customize package")
        for size in sorted(ratios):
            target("%d GiB: orvex-customize package / (cp && sync -d)" % (size // GIB), ratios[size], RATIO_LIMIT)
            target("%d GiB: peak RSS" % (size // GIB), rss_mib[size], RSS_LIMIT_MIB, " MiB")
        report_growth(ratios)
        print(json.dumps(results))
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
