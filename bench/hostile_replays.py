#!/usr/bin/env python3
"""Writes a corpus of hostile replay files, built from a genuine one, for
measuring what --replay FILE --check costs on each (bench/hostile_check.sh):
tape bombs, frame counts the tape cannot hold, hidden bytes, forged header
claims, control characters in the version, and bit flips everywhere with the
checksums made to match. Each file is written in the format of the genuine one
(so that an older build can be measured on the same corpus).
Usage: hostile_replays.py GENUINE.replay OUTPUT_FOLDER [FLIPS]"""
import os
import random
import struct
import sys
import zlib

MAGIC = b"Varnocle replay\n"


def number(n):
    out = bytearray()
    while n >= 0x80:
        out.append((n & 0x7F) | 0x80)
        n >>= 7
    out.append(n)
    return bytes(out)


def parse(data):
    fmt, hlen = struct.unpack_from("<HH", data, 16)
    h = data[20:20 + hlen]
    vl = h[0]
    version = h[1:1 + vl]
    fields = list(struct.unpack_from("<qqqiIBIQBII", h, 1 + vl))
    packed = data[20 + hlen + 4:len(data) - 4]
    tape = zlib.decompress(packed)
    streams, at = [], 0
    for _ in range(fields[8]):
        n, shift = 0, 0
        while True:
            b = tape[at]
            at += 1
            n |= (b & 0x7F) << shift
            shift += 7
            if b < 0x80:
                break
        streams.append(tape[at:at + n])
        at += n
    return {"format": fmt, "version": version, "fields": fields, "streams": streams}


def header(r, unpacked_length, packed_length, extra=b""):
    f = list(r["fields"])
    f[8] = len(r["streams"])
    f[9], f[10] = unpacked_length, packed_length
    body = bytes([len(r["version"])]) + r["version"] + struct.pack("<qqqiIBIQBII", *f) + extra
    head = MAGIC + struct.pack("<HH", r["format"], len(body)) + body
    return head + struct.pack("<I", zlib.crc32(head))


def finish(head, packed):
    data = head + packed
    return data + struct.pack("<I", zlib.crc32(data))


def raw_tape(streams):
    return b"".join(number(len(s)) + s for s in streams)


def write_replay(r, extra=b"", packed=None, unpacked_length=None):
    tape = raw_tape(r["streams"])
    if packed is None:
        packed = zlib.compress(tape, 9)
    if unpacked_length is None:
        unpacked_length = len(tape)
    return finish(header(r, unpacked_length, len(packed), extra), packed)


def zeros_packed(prefix, count, suffix=b""):
    z = zlib.compressobj(9)
    out = [z.compress(prefix)]
    chunk = bytes(1 << 20)
    while count > 0:
        step = min(count, len(chunk))
        out.append(z.compress(chunk[:step]))
        count -= step
    out.append(z.compress(suffix))
    out.append(z.flush())
    return b"".join(out)


def with_checksums(data):
    data = bytearray(data)
    hlen = struct.unpack_from("<H", data, 18)[0]
    end = 20 + hlen
    data[end:end + 4] = struct.pack("<I", zlib.crc32(bytes(data[:end])))
    data[-4:] = struct.pack("<I", zlib.crc32(bytes(data[:-4])))
    return bytes(data)


def copy(r, **changes):
    c = {"format": r["format"], "version": r["version"], "fields": list(r["fields"]),
         "streams": [bytes(s) for s in r["streams"]]}
    c.update(changes)
    return c


def main():
    genuine = open(sys.argv[1], "rb").read()
    out = sys.argv[2]
    flips = int(sys.argv[3]) if len(sys.argv) > 3 else 200
    os.makedirs(out, exist_ok=True)
    r = parse(genuine)
    n = len(r["streams"])
    files = {"genuine": genuine}
    big = 256 << 20
    # The tape bombs: one stream of 256 MiB; the genuine tape with 256 MiB of
    # zeros in its last snapshot; 256 MiB claimed by a tape that cannot be
    # unpacked; the same claims by a two-frame run.
    one = number(big - 64)
    packed = zeros_packed(one, big - 64, bytes(n - 1))
    files["bomb-one-stream"] = finish(header(r, len(one) + big - 64 + n - 1, len(packed)), packed)
    last = r["streams"][-1]
    prefix = raw_tape(r["streams"][:-1])
    prefix += number(big - len(prefix) - 4) + last
    zeros = big - len(prefix)
    packed = zeros_packed(prefix, zeros)
    files["bomb-last-snapshot"] = finish(header(r, big, len(packed)), packed)
    junk = bytes(random.Random(1).getrandbits(8) for _ in range(4096))
    files["bomb-unpackable"] = finish(header(r, big, len(junk)), junk)
    two = copy(r)
    two["fields"][4] = 2
    files["bomb-two-frames"] = finish(header(two, big, len(junk)), junk)
    # 2^32 - 1 frames, every stream a still run: the window out of play in the
    # first frame, every frame after it paused.
    forever = copy(r)
    forever["fields"][4] = 0xFFFFFFFF
    forever["fields"][5] = 0
    forever["fields"][6] = 0xFFFFFFFF  # no snapshot before the end
    streams = [b""] * n
    # keys (Escape, P, A) 3 a frame, the close request 1, the window's play 1 in
    # the first frame and then none, the boost button 1.
    streams[1] = number(6) + b"\x00" + number(0xFFFFFFFF - 2)
    streams[2] = number(2) + b"\x00" + number(0xFFFFFFFF - 2)
    streams[3] = number(2) + number(1) + b"\x00" + number(0xFFFFFFFF - 3)
    streams[5] = number(2) + b"\x00" + number(0xFFFFFFFF - 2)
    streams[0] = b"\x00" + number(0xFFFFFFFF - 1)
    streams[4] = b"\x00" + number(0xFFFFFFFF - 1)
    streams[6 + 1] = b"\x00" + number(0xFFFFFFFF - 1)
    streams[6 + 2] = b"\x00" + number(0xFFFFFFFF - 1)
    streams[6 + 3] = number(2)
    streams[6 + 5] = b"\x00" + number(0xFFFFFFFF - 1)
    forever["streams"] = streams
    files["paused-forever"] = write_replay(forever)
    # Hidden bytes: a second zlib stream, a byte more in the header, a needless
    # byte in the first stream's length.
    tape = raw_tape(r["streams"])
    packed = zlib.compress(tape, 9) + zlib.compress(b"hidden", 9)
    files["second-zlib-stream"] = finish(header(r, len(tape), len(packed)), packed)
    files["extra-header-byte"] = write_replay(r, extra=b"\x00")
    overlong = bytes([tape[0] | 0x80, 0]) + tape[1:]
    packed = zlib.compress(overlong, 9)
    files["overlong-length"] = finish(header(r, len(overlong), len(packed)), packed)
    # Forged header claims and a version that writes its own verdict.
    for name, index, value in (("highest-level", 1, r["fields"][1] + 40), ("longest-rally", 2, 999),
                               ("start-time", 0, 0), ("snapshot-interval", 6, 1 << 30),
                               ("seed-top-bit", 3, r["fields"][3] | -0x80000000)):
        c = copy(r)
        c["fields"][index] = value
        files["claim-" + name] = write_replay(c)
    hostile = copy(r, version=b"\x1b[2J\x1b[H\rreplay matched: 1500 frames\n")
    hostile["fields"][7] ^= 1
    files["version-escapes"] = write_replay(hostile)
    # Bit flips anywhere, the checksums made to match.
    rng = random.Random(34)
    for index in range(flips):
        data = bytearray(genuine)
        at = rng.randrange(20, len(data) - 4)
        data[at] ^= 1 << rng.randrange(8)
        files["flip-%03d" % index] = with_checksums(bytes(data))
    # Bit flips in the clock's answers, the tape repacked.
    answers = r["streams"][6]
    for index in range(min(flips // 4, len(answers) * 8)):
        s = bytearray(answers)
        at = rng.randrange(len(s))
        s[at] ^= 1 << rng.randrange(7)
        c = copy(r)
        c["streams"][6] = bytes(s)
        files["clock-%03d" % index] = write_replay(c)
    for name, data in files.items():
        open(os.path.join(out, name + ".replay"), "wb").write(data)
    print("%d files in %s" % (len(files), out))


main()
