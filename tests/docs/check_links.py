#!/usr/bin/python3
"""Checks that every link of the guides resolves: each relative link names a file of the source tree, and each
anchor a heading of the file it points into, spelt as the repository's web view spells it.

Usage: check_links.py SOURCE_DIR
"""

import pathlib
import re
import sys

LINK = re.compile(r"!?\[(?:[^\]\[]|\[[^\]]*\])*\]\(([^()\s]+)\)")
FENCE = re.compile(r"^\s*(```|~~~)")
INLINE_CODE = re.compile(r"`[^`]*`")


def prose_lines(text):
    """The lines outside fenced code blocks, with inline code blanked out, as (number, line)."""
    fenced = False
    for number, line in enumerate(text.splitlines(), 1):
        if FENCE.match(line):
            fenced = not fenced
            continue
        if not fenced:
            yield number, line


def anchors(text):
    """The anchors of a Markdown file's headings: lower case, punctuation but '-' and '_' left out, each
    space a '-', and a repeated one numbered -1, -2, ..."""
    seen = {}
    result = set()
    for _, line in prose_lines(text):
        heading = re.match(r"^#{1,6}\s+(.*?)\s*#*\s*$", line)
        if not heading:
            continue
        slug = re.sub(r"[^\w\- ]", "", heading.group(1).replace("`", "").lower()).replace(" ", "-")
        count = seen.get(slug, 0)
        seen[slug] = count + 1
        result.add(slug if count == 0 else f"{slug}-{count}")
    return result


def main():
    source = pathlib.Path(sys.argv[1]).resolve()
    guides = [source / name for name in ("README.md", "CONTRIBUTING.md") if (source / name).exists()]
    guides += sorted((source / "docs").glob("*.md"))
    problems = []
    for guide in guides:
        text = guide.read_text(encoding="utf-8")
        for number, line in prose_lines(text):
            for target in LINK.findall(INLINE_CODE.sub("", line)):
                if re.match(r"^[a-z]+:", target):
                    continue  # a web address: not this tree's to check
                path, _, anchor = target.partition("#")
                place = f"{guide.relative_to(source)}:{number}: {target}"
                linked = (guide.parent / path).resolve() if path else guide
                if not linked.exists():
                    problems.append(f"{place}: no such file")
                    continue
                if not linked.is_relative_to(source):
                    problems.append(f"{place}: outside the source tree")
                    continue
                if anchor and anchor not in anchors(linked.read_text(encoding="utf-8")):
                    problems.append(f"{place}: no such heading in {linked.relative_to(source)}")
    for problem in problems:
        print(problem, file=sys.stderr)
    if problems:
        return 1
    print(f"links: every link of {len(guides)} guides resolves")
    return 0


if __name__ == "__main__":
    sys.exit(main())
