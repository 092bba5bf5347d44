#!/usr/bin/env python3
"""Checks the manual pages against the programs they describe, so they cannot fall behind:
both render with groff without a warning and carry the version; the page of orvex-customize
has a section for every command its --help lists, documents every option that
`orvex-customize COMMAND --help` lists (in the command's section or among the options every
command takes), every exit status and environment variable the help names, and every
example of the README's command-line section; the window's page refers to it.

Usage: check_manual_pages.py ORVEX_CUSTOMIZE CLI_PAGE WINDOW_PAGE README VERSION
"""
import re
import subprocess
import sys

OPTION = re.compile(r"(?<![\w-])--[a-z][a-z0-9-]*")


def run(command):
    result = subprocess.run(command, capture_output=True, text=True, timeout=60)
    if result.returncode != 0:
        raise RuntimeError(f"{' '.join(command)} exited {result.returncode}: {result.stderr.strip()}")
    return result.stdout


def help_options(text):
    """The options of a help text: those of its usage lines (up to the first empty line)
    and those that begin a line of the option list."""
    usage, _, rest = text.partition("\n\n")
    options = set(OPTION.findall(usage))
    options.update(m.group(1) for m in re.finditer(r"^\s+(--[a-z][a-z0-9-]*)", rest, re.MULTILINE))
    return options


def page_structure(path):
    """From the roff source: the options tagged (.TP) under each section and subsection,
    as {"COMMANDS/package": {...}, "OPTIONS": {...}}, and the other tags by section."""
    tags, section, subsection, tag_next = {}, "", "", False
    with open(path, encoding="utf-8") as f:
        for line in f.read().splitlines():
            if line.startswith(".SH "):
                section, subsection = line[4:].strip('"'), ""
                tags.setdefault(section, [])
            elif line.startswith(".SS "):
                subsection = line[4:].strip('"')
                tags.setdefault(f"{section}/{subsection}", [])
            elif line.startswith(".TP"):
                tag_next = True
            elif tag_next:
                tag_next = False
                text = re.sub(r"\\f[BIRP]|\\&", "", line).replace("\\-", "-")
                text = re.sub(r'^\.(B|I|BI|BR|IR|RB|RI)\s+', "", text).replace('"', "")
                tags[f"{section}/{subsection}" if subsection else section].append(text)
    return tags


def rendered(path):
    text = run(["groff", "-man", "-Tascii", "-P-cbou", "-rLL=300n", path])
    return re.sub(r"[ \t]+", " ", text)


def readme_examples(path):
    """The orvex-customize commands of the README's command-line section, continuation
    lines joined."""
    with open(path, encoding="utf-8") as f:
        text = f.read()
    section = re.search(r"^## The command line\n(.*?)^## ", text, re.MULTILINE | re.DOTALL).group(1)
    code = "\n".join(line[4:] for line in section.splitlines() if line.startswith("    "))
    code = code.replace("\\\n", " ")
    return [re.sub(r"\s+", " ", line).strip() for line in code.splitlines()
            if line.strip().startswith("orvex-customize ")]


def check(cli, cli_page, window_page, readme, version):
    errors = []
    for page in (cli_page, window_page):
        warnings = subprocess.run(["groff", "-ww", "-z", "-man", "-Tascii", page], capture_output=True,
                                  text=True, timeout=60).stderr
        if warnings:
            errors.append(f"{page}: groff warns: {warnings.strip()}")
        with open(page, encoding="utf-8") as f:
            header = f.readline()
        if not header.startswith(".TH ") or f"Orvex Customization Tool {version}\"" not in header:
            errors.append(f"{page}: the .TH line does not carry the version {version}: {header.strip()}")
        if "@" in header or not re.search(r'"\d{4}-\d{2}-\d{2}"', header):
            errors.append(f"{page}: the .TH line carries no date of the build: {header.strip()}")

    tags = page_structure(cli_page)
    common = set(OPTION.findall(" ".join(tags.get("OPTIONS", []))))
    main_help = run([cli, "--help"])
    command_usage = re.compile(r"^(?:usage:)?[ ]+orvex-customize (\w+)\b.*\n(?:[ ]{8,}\S.*\n)*", re.MULTILINE)
    commands = [match.group(1) for match in command_usage.finditer(main_help)]
    if not commands:
        errors.append("orvex-customize --help lists no command")
    # What the main help says beside the commands' usage: options without a command, and
    # those every command takes.
    for option in sorted(set(OPTION.findall(command_usage.sub("", main_help))) - common):
        errors.append(f"orvex-customize --help lists {option}, which OPTIONS does not describe")
    for command in commands:
        if f"COMMANDS/{command}" not in tags:
            errors.append(f"the command {command} has no section under COMMANDS")
            continue
        documented = common | set(OPTION.findall(" ".join(tags[f"COMMANDS/{command}"])))
        for option in sorted(help_options(run([cli, command, "--help"])) - documented):
            errors.append(f"orvex-customize {command} --help lists {option}, which the page does not describe "
                          f"under {command} or OPTIONS")

    statuses = re.search(r"Exit status:(.*?)(?:\n\n|\Z)", main_help, re.DOTALL)
    listed = set(re.findall(r"(?<![\w.])(\d+) ", statuses.group(1))) if statuses else set()
    if not listed:
        errors.append("orvex-customize --help names no exit status")
    errors += [f"the exit status {status} is not under EXIT STATUS" for status in sorted(listed)
               if status not in tags.get("EXIT STATUS", [])]

    helps = main_help + "".join(run([cli, command, "--help"]) for command in commands)
    environment = " ".join(tags.get("ENVIRONMENT", []))
    errors += [f"the environment variable {name} is not under ENVIRONMENT"
               for name in sorted(set(re.findall(r"\b[A-Z][A-Z0-9]*_[A-Z0-9_]+\b", helps)))
               if name not in environment]

    page_text = rendered(cli_page)
    examples = page_text.split("\nEXAMPLES\n", 1)[-1].replace("\\\n", " ")
    examples = re.sub(r"\s+", " ", examples)
    for example in readme_examples(readme):
        if example not in examples:
            errors.append(f"the README's example is not under EXAMPLES: {example}")

    if "orvex-customize(1)" not in rendered(window_page):
        errors.append(f"{window_page}: does not refer to orvex-customize(1)")
    return errors


def main():
    errors = check(*sys.argv[1:6])
    for error in errors:
        print(error, file=sys.stderr)
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
