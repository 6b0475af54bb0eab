#!/usr/bin/env python3
"""Device codes worked out apart from the client's own code, for its tests.

Reads a JSON array of [user name, machine id text] pairs on stdin and prints, per pair,
one line "<device code> <remainder>". The rule: the lower-case hex MD5 of the UTF-8 bytes
of the user name followed by the machine id text; over those 32 ASCII bytes Qt 5's
byte-array hash with seed 0 (h = 31 * h + byte, starting at 0, modulo 2**32); the
remainder by 10**9 in decimal, with "0" appended at the end until it has nine digits.
"""
import hashlib
import json
import sys


def qt5_hash(data: bytes) -> int:
    h = 0
    for b in data:
        h = (31 * h + b) % 2**32
    return h


def device_code(user: str, machine: str):
    digest = hashlib.md5((user + machine).encode("utf-8")).hexdigest().encode("ascii")
    remainder = qt5_hash(digest) % 10**9
    text = str(remainder)
    while len(text) < 9:
        text += "0"
    return text, remainder


def main() -> None:
    for user, machine in json.load(sys.stdin):
        code, remainder = device_code(user, machine)
        print(code, remainder)


if __name__ == "__main__":
    main()
