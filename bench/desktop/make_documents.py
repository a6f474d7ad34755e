#!/usr/bin/python3
"""Writes the documents the typing measurement opens: DIR/large.txt, about
55 MB of CP932 lines of 50 to 150 bytes of mixed Japanese and ASCII text,
each ending in CR LF, and DIR/line.txt, its first 10 MB as one line (every
CR LF two spaces). The same bytes on every run.
Usage: make_documents.py DIR
"""
import os
import random
import sys


def words(rng):
    kanji = [bytes([0x89 + r, t]) for r in range(15) for t in list(range(0x40, 0x7F)) + list(range(0x80, 0xFD))]
    hiragana = [bytes([0x82, c]) for c in range(0x9F, 0xF2)]
    katakana = [bytes([0x83, c]) for c in list(range(0x40, 0x7F)) + list(range(0x80, 0x97))]
    half = [bytes([c]) for c in range(0xA6, 0xDE)]
    ascii_words = [w.encode() + b" " for w in
                   "the editor file Shift_JIS line text search replace mode Qt C++ open save window value OK".split()]
    punctuation = [bytes.fromhex(h) for h in ("8141", "8142", "8175", "8176", "8145", "815B", "8169", "816A")]
    while True:
        kind = rng.randrange(10)
        if kind < 3:
            yield b"".join(rng.choice(kanji) for _ in range(1 + rng.randrange(4)))
        elif kind < 5:
            yield b"".join(rng.choice(hiragana) for _ in range(1 + rng.randrange(5)))
        elif kind == 5:
            yield b"".join(rng.choice(katakana) for _ in range(2 + rng.randrange(5)))
        elif kind == 6:
            yield b"".join(rng.choice(half) for _ in range(2 + rng.randrange(5)))
        elif kind < 9:
            yield rng.choice(ascii_words)
        else:
            yield rng.choice(punctuation)


def main():
    out = sys.argv[1]
    rng = random.Random(28)
    source = words(rng)
    lines = []
    size = 0
    while size < 55 * 1000 * 1000:
        target = 50 + rng.randrange(101)
        line = bytearray()
        while len(line) < target:
            line += next(source)
        line += b"\r\n"
        lines.append(bytes(line))
        size += len(line)
    data = b"".join(lines)
    with open(os.path.join(out, "large.txt"), "wb") as f:
        f.write(data)
    with open(os.path.join(out, "line.txt"), "wb") as f:
        f.write(data[:10 * 1024 * 1024].replace(b"\r\n", b"  "))


if __name__ == "__main__":
    main()
