#!/usr/bin/env python3
"""Writes the seed inputs of the reply fuzz targets whose rows need cipher tokens and
session ids of the fuzz world (fuzz/controllerworld.h: key "TestKey123456", machine id
text "fuzz-machine", no network card). Run from the repository root:
    python3 fuzz/make-seeds.py
It only adds or replaces the files it names; other files of the corpora stay."""
import base64
import hashlib
import json
import os

KEY = b"TestKey123456"
UUID = hashlib.md5(b"fuzz-machine").hexdigest()
NOW = 1700000000


def xor(data, key):
    return bytes(b ^ key[i % len(key)] for i, b in enumerate(data))


def token(text, salt=b"Salt-0123 xyQ", ms=1700000000123):
    ts = b"%013d" % ms
    mask = hashlib.md5(ts + salt + KEY).hexdigest().encode()
    body = xor(base64.b64encode(text), mask)
    return base64.b64encode(body + xor(ts, salt) + xor(salt, KEY)).decode()


def session(sn_plain):
    return hashlib.md5((sn_plain + UUID).encode()).hexdigest()


def row(ip, sn, age, this_device=True, **extra):
    r = {"ip": ip, "sn": token(sn.encode()), "bind_time": NOW - age,
         "session_id": session(sn) if this_device else "elsewhere", "country": "US",
         "state": "Texas", "city": "Dallas", "server": token(b"gw.test:9000"),
         "status": "Online", "bind_type": 0, "isp": "ISP", "postal": "75001"}
    r.update(extra)
    return r


def write(target, name, head, body):
    folder = os.path.join("fuzz", "corpus", target)
    os.makedirs(folder, exist_ok=True)
    data = head.encode() + b"\n" + json.dumps(body, separators=(",", ":")).encode()
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


# Today lists: the fixture holds 9.9.9.1 (bound), 9.9.9.2, and 9.9.9.3 in the history.
write("todayreply", "merge_listed", "3", {"code": 0, "msg": "", "ret_data": [
    row("9.9.9.1", "sn-9.9.9.1", 50), row("9.9.9.4", "sn-new", 60),
    row("9.9.9.3", "sn-9.9.9.3", 70), "not a row"]})
write("todayreply", "same_sn_two_devices", "0", {"code": 0, "ret_data": [
    row("9.9.9.5", "sn-x", 10, False), row("9.9.9.6", "sn-x", 20, True),
    row("9.9.9.7", "sn-old", 90000)]})
write("todayreply", "traffic_rows", "4", {"code": 0, "ret_data": [
    row("9.9.9.8", "sn-t", 5, True, bind_type=1), row("9.9.9.9", "sn-u", 5, True,
                                                      server_region="us-east")]})
write("todayreply", "failure", "1", {"code": 3, "msg": "no"})

# Favourites.
write("favoritereply", "fetch_merge", "0", {"code": 0, "ret_data": [
    dict(row("9.9.9.1", "sn-9.9.9.1", 50), type=3, remark="mine"),
    dict(row("9.9.9.1", "sn-other", 50, False), type=1),
    dict(row("9.9.9.6", "sn-f", 40), type=0), 7]})
write("favoritereply", "fetch_failure", "0", {"code": 1, "msg": "x"})
write("favoritereply", "add", "1" + token(b"sn-9.9.9.2"), {"code": 0, "msg": "ok"})
write("favoritereply", "del", "2" + token(b"sn-9.9.9.1"), {"code": 0, "msg": "ok"})
write("favoritereply", "update", "3" + token(b"sn-9.9.9.1"), {"code": 0, "msg": "ok"})

# Port checks ("c" + tag) and returns ("r" + tag); 40001 is the bound port.
write("portcheckreply", "check_dead_return", "c1", {"code": 1, "msg": 40001, "data": "dead"})
write("portcheckreply", "check_sweep", "c1:sweep:40001",
      {"code": 1, "msg": "40001", "data": "dead"})
write("portcheckreply", "check_ok", "c0", {"code": 0, "data": {
    "query": "9.9.9.1", "country": "US", "countryCode": "US", "city": "Dallas",
    "timezone": "America/Chicago", "lat": 32.7, "lon": -96.8, "hosting": False, "as": "AS1"}})
write("portcheckreply", "return_ok", "r40001",
      {"ret": 0, "ret_data": {"ip": "9.9.9.1", "ipNum": 12}})
write("portcheckreply", "return_no_balance", "r0:sweep",
      {"ret": 0, "ret_data": {"ip": "9.9.9.2"}})
write("portcheckreply", "return_refused", "r40001", {"ret": 1, "msg": "late"})
