#!/usr/bin/env python3
"""Finishes the entries of a Qt .ts file that need no translator, in place.

  finish-translations.py FILE              texts without a letter get their own text
  finish-translations.py --identity FILE   every text gets its own text (English)
  finish-translations.py --list-unfinished FILE
                                           prints "context: source" of each unfinished
                                           entry (exit status 0 either way)

The file is edited as text, in lupdate's own layout, so that the rest of it stays as
lupdate wrote it. Entries with plural forms are left alone.
"""
import re
import sys

CONTEXT = re.compile(r"<context>\s*<name>(.*?)</name>(.*?)</context>", re.S)
# One message's source (XML-escaped, so without "<"), its comments and its unfinished
# translation; an entry with plural forms has elements inside and does not match.
UNFINISHED = re.compile(
    r"(<source>(?P<source>[^<]*)</source>\s*"
    r"(?:<(?:extra)?comment>[^<]*</(?:extra)?comment>\s*)*)"
    r'<translation type="unfinished">(?P<old>[^<]*)</translation>'
)
LETTER = re.compile(r"[^\W\d_]")


def needs_translator(source):
    # The source is XML-escaped; an entity name ("&amp;") is not a letter of the text.
    return LETTER.search(re.sub(r"&\w+;|&#\d+;", "", source)) is not None


def finish(text, identity):
    def replace(match):
        source = match.group("source")
        if identity or not needs_translator(source):
            return match.group(1) + "<translation>" + source + "</translation>"
        return match.group(0)

    return UNFINISHED.sub(replace, text)


def unfinished(text):
    for context in CONTEXT.finditer(text):
        for match in UNFINISHED.finditer(context.group(2)):
            yield context.group(1), match.group("source")


def main(argv):
    args = argv[1:]
    if len(args) == 2 and args[0] == "--list-unfinished":
        with open(args[1], encoding="utf-8") as f:
            left = list(unfinished(f.read()))
        for context, source in left:
            print(f"{args[1]}: unfinished: {context}: {source}")
        if not left:
            print(f"{args[1]}: every entry is finished")
        return 0
    identity = bool(args) and args[0] == "--identity"
    if identity:
        args = args[1:]
    if len(args) != 1:
        print(__doc__, file=sys.stderr)
        return 2
    with open(args[0], encoding="utf-8") as f:
        text = f.read()
    finished = finish(text, identity)
    if finished != text:
        with open(args[0], "w", encoding="utf-8") as f:
            f.write(finished)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
