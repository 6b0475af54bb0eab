#!/usr/bin/env python3
"""Known-answer tokens of the text cipher, computed independently of the C++ code.

Prints the rows of the known-answer table in tst_textcipher.cpp. Run it again and paste
its output there whenever a vector is added:  python3 tests/storage/textcipher_kat.py
"""
import base64
import hashlib
import sys


def xor(data: bytes, key: bytes) -> bytes:
    if not key:
        return b""
    return bytes(b ^ key[i % len(key)] for i, b in enumerate(data))


def encrypt(text: bytes, key: bytes, creation_ms: int, salt: bytes) -> bytes:
    ts = b"%013d" % creation_ms
    mask = hashlib.md5(ts + salt + key).hexdigest().encode()
    body = xor(base64.b64encode(text), mask)
    return base64.b64encode(body + xor(ts, salt) + xor(salt, key))


def decrypt(token: bytes, key: bytes) -> bytes:
    raw = base64.b64decode(token)
    body, ts_x, salt_x = raw[:-26], raw[-26:-13], raw[-13:]
    salt = xor(salt_x, key)
    ts = xor(ts_x, salt)
    mask = hashlib.md5(ts + salt + key).hexdigest().encode()
    return base64.b64decode(xor(body, mask))


CIPHER_KEY = b"kivtest.local"               # 13 characters, like the shared key
DRIVER_KEY = b"kivdrivertestkeyabcdefghijk"  # 27 letters, like the driver key
VECTORS = [
    # (name, key, creation time in ms, salt, text)
    ("empty", CIPHER_KEY, 1700000000123, b"Salt-0123 xyQ", b""),
    ("short", CIPHER_KEY, 1700000000123, b"Salt-0123 xyQ", b"hello"),
    ("oneByte", CIPHER_KEY, 1700000000123, b"Salt-0123 xyQ", b"A"),
    ("json", CIPHER_KEY, 1700000000123, b"Salt-0123 xyQ",
     b'[{"ip":"10.1.2.3","port":10001,"country":"US"}]'),
    ("nonAscii", CIPHER_KEY, 1700000000123, b"Salt-0123 xyQ",
     "中文 é ü".encode("utf-8")),
    ("otherSalt", CIPHER_KEY, 1700000000123, b" !\"#$%&'()*+,", b"hello"),
    ("otherTime", CIPHER_KEY, 1000000000000, b"Salt-0123 xyQ", b"hello"),
    # A clock before 2001 still gives 13 time digits (leading zeros).
    ("earlyClock", CIPHER_KEY, 5, b"Salt-0123 xyQ", b"hello"),
    ("driverKey", DRIVER_KEY, 1700000000123, b"yyyyyyyyyyyyy", b"C:\\Program Files\\app.exe"),
]


def c_string(b: bytes) -> str:
    out = []
    for i, ch in enumerate(b):
        if ch in (0x22, 0x5C):
            out.append("\\" + chr(ch))
        elif 0x20 <= ch < 0x7F:
            out.append(chr(ch))
        else:
            out.append("\\x%02x" % ch)
            # A hex escape would swallow a following hex digit.
            if i + 1 < len(b) and chr(b[i + 1]) in "0123456789abcdefABCDEF":
                out.append('""')
    return '"' + "".join(out) + '"'


def main(argv):
    # File modes, for the list-file tests: "decrypt KEY FILE" prints the text of the token
    # in FILE; "encrypt KEY FILE" writes the token of the text on standard input to FILE.
    if len(argv) == 4 and argv[1] in ("decrypt", "encrypt"):
        key = argv[2].encode("latin-1")
        if argv[1] == "decrypt":
            with open(argv[3], "rb") as f:
                sys.stdout.buffer.write(decrypt(f.read().strip(), key))
        else:
            token = encrypt(sys.stdin.buffer.read(), key, 1700000000123, b"Script-salt-1")
            with open(argv[3], "wb") as f:
                f.write(token)
        return 0
    print_vectors()
    return 0


def print_vectors():
    for name, key, ms, salt, text in VECTORS:
        token = encrypt(text, key, ms, salt)
        print('    QTest::newRow("%s") << QByteArray(%s) << qint64(%d) << QByteArray(%s)'
              % (name, c_string(key), ms, c_string(salt)))
        print("        << QByteArray(%s)" % c_string(text))
        print("        << QByteArray(\"%s\");" % token.decode())


if __name__ == "__main__":
    sys.exit(main(sys.argv))
