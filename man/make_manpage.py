#!/usr/bin/python3
"""Makes a program's manual page from its own --help and a page of its own: the synopsis, the description and
the options come from what the program prints, so that --help and the page cannot differ; the page adds
what --help leaves out (files, environment, see also).

Usage: make_manpage.py PROGRAM PAGE.in OUTPUT VERSION

In PAGE.in, @SYNOPSIS@, @DESCRIPTION@ and @OPTIONS@ stand for those parts of --help, and @VERSION@ for
the version.
"""

import os
import re
import subprocess
import sys

USAGE = "Использование:"
OPTION = re.compile(r"^  (-\S.*?)(?:\s{2,}(.*))?$")
CONTINUED = re.compile(r"^\s{3,}(\S.*)$")


def escaped(text):
    """Plain text as roff prints it: backslashes doubled, no line taken for a request."""
    text = text.replace("\\", "\\e")
    return "\\&" + text if text[:1] in (".", "'") else text


def option_names(names):
    """'-h, --help' or '--journal URI' in bold names and italic values."""
    parts = []
    for name in names.split(", "):
        flag, _, value = name.partition(" ")
        part = "\\fB" + flag.replace("-", "\\-") + "\\fR"
        if value:
            part += " \\fI" + escaped(value) + "\\fR"
        parts.append(part)
    return ", ".join(parts)


def parts_of_help(text):
    """The synopsis lines, the description paragraphs and the options (names, description lines) of --help."""
    synopsis, paragraphs, options = [], [], []
    for block in re.split(r"\n\s*\n", text.strip("\n")):
        lines = block.split("\n")
        if lines[0].startswith(USAGE):
            synopsis = [line.strip() for line in [lines[0][len(USAGE):]] + lines[1:]]
        elif OPTION.match(lines[0]):
            for line in lines:
                option = OPTION.match(line)
                if option:
                    options.append((option.group(1), [option.group(2)] if option.group(2) else []))
                elif CONTINUED.match(line) and options:
                    options[-1][1].append(CONTINUED.match(line).group(1))
                else:
                    raise SystemExit(f"make_manpage: an option list line that is no option: {line!r}")
        else:
            paragraphs.append(" ".join(line.strip() for line in lines))
    if not synopsis:
        raise SystemExit(f"make_manpage: --help has no line starting with {USAGE}")
    return synopsis, paragraphs, options


def main():
    program, template, output, version = sys.argv[1:5]
    # UTF-8 whatever the build's locale; a sanitizer build's program may not report leaks into the page's run.
    environment = dict(os.environ, LC_ALL="C.UTF-8", QT_QPA_PLATFORM="offscreen", ASAN_OPTIONS="detect_leaks=0")
    environment.pop("LANGUAGE", None)
    run = subprocess.run([program, "--help"], capture_output=True, env=environment, check=False)
    if run.returncode != 0:
        raise SystemExit(f"make_manpage: {program} --help ended with {run.returncode}")
    synopsis, paragraphs, options = parts_of_help(run.stdout.decode("utf-8"))
    name = os.path.basename(program)
    synopsis_roff = "\n.br\n".join(
        "\\fB" + name + "\\fR" + escaped(line[len(name):]) if line.startswith(name) else escaped(line)
        for line in synopsis)
    description_roff = "\n.PP\n".join(escaped(paragraph) for paragraph in paragraphs)
    options_roff = "\n".join(
        ".TP\n" + option_names(names) + "\n" + "\n".join(escaped(line) for line in lines)
        for names, lines in options)
    with open(template, encoding="utf-8") as source:
        page = source.read()
    for key, value in (("@SYNOPSIS@", synopsis_roff), ("@DESCRIPTION@", description_roff),
                       ("@OPTIONS@", options_roff), ("@VERSION@", version)):
        page = page.replace(key, value)
    leftover = re.search(r"@[A-Z]+@", page)
    if leftover:
        raise SystemExit(f"make_manpage: {template} has {leftover.group(0)}, which is nothing of --help")
    with open(output, "w", encoding="utf-8") as target:
        target.write(page)


if __name__ == "__main__":
    main()
