#!/usr/bin/env python3
"""Checks CHANGELOG.md against the version of the build: Keep a Changelog's form (an
Unreleased section, then the releases newest first as "## [X.Y.Z] - YYYY-MM-DD", their
changes under Added, Changed, Deprecated, Removed, Fixed or Security, and a compare link
for every section), and that the version is the newest release or a development version
("~dev") that sorts after it, for dpkg as for a comparison of the numbers.

Usage: check_changelog.py CHANGELOG VERSION
"""
import datetime
import re
import shutil
import subprocess
import sys

KINDS = ("Added", "Changed", "Deprecated", "Removed", "Fixed", "Security")
RELEASE = re.compile(r"^## \[(\d+\.\d+\.\d+)\] - (\d{4}-\d{2}-\d{2})$")
VERSION = re.compile(r"^(\d+\.\d+\.\d+)(~dev)?$")


def numbers(version):
    return tuple(int(part) for part in VERSION.match(version).group(1).split("."))


def dpkg_greater(newer, older):
    """True when dpkg sorts newer after older; None without dpkg (off Debian)."""
    if not shutil.which("dpkg"):
        return None
    return subprocess.run(["dpkg", "--compare-versions", newer, "gt", older]).returncode == 0


def read_sections(lines, errors):
    """The level-2 sections as (heading, body lines), and the link definitions."""
    sections, links = [], {}
    for number, line in enumerate(lines, 1):
        link = re.match(r"^\[([^\]]+)\]: (\S+)$", line)
        if link:
            if link.group(1) in links:
                errors.append(f"line {number}: a second link for [{link.group(1)}]")
            links[link.group(1)] = link.group(2)
        elif line.startswith("## "):
            sections.append((line, []))
        elif sections:
            sections[-1][1].append(line)
    return sections, links


def check_changes(label, body, errors):
    """The changes of one section: kinds of Keep a Changelog, each once, none empty.
    Returns the number of entries."""
    seen, current, entries = {}, None, 0
    for line in body:
        if line.startswith("### "):
            current = line[4:]
            if current not in KINDS:
                errors.append(f"[{label}]: '{line}' is none of {', '.join(KINDS)}")
            if current in seen:
                errors.append(f"[{label}]: a second '### {current}'")
            seen[current] = 0
        elif line.startswith("- "):
            if current is None:
                errors.append(f"[{label}]: an entry before the first kind of change: '{line}'")
            else:
                seen[current] += 1
                entries += 1
        elif line.startswith("#"):
            errors.append(f"[{label}]: unexpected heading '{line}'")
    errors += [f"[{label}]: '### {kind}' has no entry" for kind, count in seen.items() if count == 0]
    return entries


def check(path, version):
    errors = []
    if not VERSION.match(version):
        return [f"the version {version!r} is neither X.Y.Z nor X.Y.Z~dev"]
    with open(path, encoding="utf-8") as f:
        lines = f.read().splitlines()
    if not lines or lines[0] != "# Changelog":
        errors.append("the first line is not '# Changelog'")
    sections, links = read_sections(lines, errors)
    if not sections or sections[0][0] != "## [Unreleased]":
        return errors + ["the first section is not '## [Unreleased]'"]
    unreleased_entries = check_changes("Unreleased", sections[0][1], errors)

    releases = []
    for heading, body in sections[1:]:
        match = RELEASE.match(heading)
        if not match:
            errors.append(f"'{heading}' is no release heading '## [X.Y.Z] - YYYY-MM-DD'")
            continue
        release, date = match.groups()
        try:
            datetime.date.fromisoformat(date)
        except ValueError:
            errors.append(f"[{release}]: {date} is no date")
        if check_changes(release, body, errors) == 0:
            errors.append(f"[{release}]: no change is listed")
        releases.append((release, date))
    if not releases:
        return errors + ["no release is listed"]

    for (newer, newer_date), (older, older_date) in zip(releases, releases[1:]):
        if numbers(newer) <= numbers(older) or dpkg_greater(newer, older) is False:
            errors.append(f"[{newer}] is listed above [{older}] but does not sort after it")
        if newer_date < older_date:
            errors.append(f"[{newer}] is dated {newer_date}, before [{older}] of {older_date}")

    top = releases[0][0]
    if version.endswith("~dev"):
        if numbers(version) <= numbers(top) or dpkg_greater(version, top) is False:
            errors.append(f"the development version {version} does not sort after the release {top}")
    elif version != top:
        errors.append(f"the version {version} is a release, but the newest release listed is {top}")
    elif unreleased_entries:
        errors.append(f"the version {version} is a release, but Unreleased lists {unreleased_entries} changes")

    # Compare links: Unreleased against the newest tag, each release against the one before.
    base = re.match(r"^(.*)/compare/v[^/]*\.\.\.HEAD$", links.get("Unreleased", ""))
    if not base:
        return errors + [f"the link of [Unreleased] is not <repository>/compare/v{top}...HEAD"]
    expected = {"Unreleased": f"{base.group(1)}/compare/v{top}...HEAD"}
    for (release, _), (previous, _) in zip(releases, releases[1:]):
        expected[release] = f"{base.group(1)}/compare/v{previous}...v{release}"
    expected[releases[-1][0]] = f"{base.group(1)}/releases/tag/v{releases[-1][0]}"
    for label, link in expected.items():
        if links.get(label) != link:
            errors.append(f"the link of [{label}] is {links.get(label)!r}, expected {link!r}")
    errors += [f"the link [{label}] names no section" for label in links if label not in expected]
    return errors


def main():
    errors = check(sys.argv[1], sys.argv[2])
    for error in errors:
        print(f"{sys.argv[1]}: {error}", file=sys.stderr)
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
