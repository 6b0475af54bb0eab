#!/usr/bin/env python3
"""The expected own session ids of a line in tst_linesessionid.cpp, computed independently.

A line's "sn" is a cipher token; its own session id is the lower-case hex MD5 of the UTF-8
of the deciphered sn followed by the device uuid.  An sn that does not decipher (a token of
fewer than 26 bytes) deciphers to nothing, which leaves the uuid alone.
Run: python3 tests/service/sessionid_kat.py
"""
import base64
import hashlib


def xor(data: bytes, key: bytes) -> bytes:
    return bytes(b ^ key[i % len(key)] for i, b in enumerate(data)) if key else b""


def encrypt(text: bytes, key: bytes, creation_ms: int, salt: bytes) -> bytes:
    ts = b"%013d" % creation_ms
    mask = hashlib.md5(ts + salt + key).hexdigest().encode()
    return base64.b64encode(xor(base64.b64encode(text), mask) + xor(ts, salt) + xor(salt, key))


KEY = b"kivtest.local"
SN = "sn-4711-ü"
UUID = "0f1e2d3c4b5a69788796a5b4c3d2e1f0"
token = encrypt(SN.encode("utf-8"), KEY, 1700000000123, b"Salt-0123 xyQ")
print('sn token:   "%s"' % token.decode())
print('session id: "%s"' % hashlib.md5((SN + UUID).encode("utf-8")).hexdigest())
print('other uuid: "%s"' % hashlib.md5((SN + "other").encode("utf-8")).hexdigest())
print('no sn:      "%s"' % hashlib.md5(UUID.encode("utf-8")).hexdigest())
