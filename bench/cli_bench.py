#!/usr/bin/env python3
"""Benchmark of orvex-customize package (not run by ctest).

Builds the synthetic flat package of package_bench.py with a 1 GiB Payload, and with 4 GiB
when the disk has room (--sizes chooses), and reports in one run, each the median of --repeat
runs, with the output left in the page cache and with the time to write it to disk (sync)
included:
  - cp of the input;
  - the window's build: CPackageBuilder::Build, as Save runs it on its worker thread once
    the pages are gathered (bench_packagebuild);
  - orvex-customize package, which adds the package check of both editions, the report of
    the input, the settings' template check and the SHA-256 of the output;
  - orvex-customize package run again with the same SOURCE_DATE_EPOCH over its own output,
    which it then leaves alone ("changed": false);
and the peak resident memory of orvex-customize. The last lines check the targets of
package_bench.py for orvex-customize package, each with its measured ratio and its limit.

Usage: python3 bench/cli_bench.py --build-dir build/bench [--work-dir DIR] [--repeat N] [--sizes 1,4]
"""
import argparse
import json
import os
import shutil
import signal
import statistics
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from package_bench import GIB, build_package, default_sizes, parse_sizes, remove, report_targets, run  # noqa: E402,E501

SETTINGS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "fixtures", "settings",
                        "ProfStore_editor.xml")


def measure(tools, work, package, durable, figures):
    pkgutil, engine, cli = tools
    copy = os.path.join(work, "copy.pkg")
    figures["cp"].append(run(["cp", package, copy], durable=durable)[0])
    remove(copy)

    output = os.path.join(work, "engine.pkg")
    figures["engine"].append(run([engine, SETTINGS, package, output], durable=durable)[0])
    remove(output)

    output = os.path.join(work, "cli.pkg")
    seconds, rss = run([cli, "package", "--quiet", "--json", "--settings", SETTINGS, package, output],
                       os.path.join(work, "rss"), durable)
    figures["cli"].append(seconds)
    figures["rss"].append(rss)
    figures["again"].append(run([cli, "package", "--quiet", "--settings", SETTINGS, package, output],
                                durable=durable)[0])
    remove(output)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build-dir", required=True, help="CMake build folder configured with -DORVEX_BUILD_BENCH=ON")
    parser.add_argument("--work-dir", help="folder for the big files (default: a new folder in the build folder)")
    parser.add_argument("--repeat", type=int, default=3, help="runs per figure, the median is reported")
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
            result = {}
            for mode in ("cache", "disk"):
                figures = {k: [] for k in ("cp", "engine", "cli", "again", "rss")}
                for _ in range(arguments.repeat):
                    measure(tools, work, package, mode == "disk", figures)
                result[mode] = {k: (max(v) if k == "rss" else statistics.median(v)) for k, v in figures.items()}
            remove(package)
            print("%d GiB payload                                page cache          written to disk" % (size // GIB))
            for label, key in (("cp", "cp"), ("window's build (CPackageBuilder::Build)", "engine"),
                               ("orvex-customize package", "cli"), ("orvex-customize package, unchanged", "again")):
                cache, disk = result["cache"][key], result["disk"][key]
                print("  %-41s %6.2f s %5.2fx cp %6.2f s %5.2fx cp"
                      % (label, cache, cache / result["cache"]["cp"], disk, disk / result["disk"]["cp"]))
            rss_mib[size] = max(result["cache"]["rss"], result["disk"]["rss"]) / 1024
            print("  peak RSS of orvex-customize: %.1f MiB" % rss_mib[size])
            sys.stdout.flush()
            ratios[size] = {mode: result[mode]["cli"] / result[mode]["cp"] for mode in ("cache", "disk")}
            results[size // GIB] = result
        report_targets("orvex-customize package", ratios, rss_mib)
        print(json.dumps(results))
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
