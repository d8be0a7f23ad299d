#!/usr/bin/python3
"""Checks that two builds write the same bytes and statuses for --diff,
--table and --table --all: on random sets of one to six small files (bytes
the escaping must see, repeated addresses, CR and LF ends, shuffled
copies), two sets of many files, and the 100 MB file of window_bench with
three edited copies. Prints each output that differs, then how many were
compared. Run by hand, when a change must leave every output as it was.

    bench/same_outputs.py [--without-huge] BASE-PROGRAM NEW-PROGRAM
"""
import argparse
import hashlib
import os
import random
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import user_load  # noqa: E402  the same generator and edited copies


def make_sets(root, huge):
    sets = []
    if huge:
        big = os.path.join(root, "big")
        os.makedirs(big)
        user_load.generate(os.path.join(big, "v0.cfg"), 100 * 10**6, 10**9)
        for k in range(1, 4):
            user_load.edited_copy(os.path.join(big, "v0.cfg"), os.path.join(big, f"v{k}.cfg"), seed=2026 + k)
        sets.append(big)
    rnd = random.Random(7)
    pieces = [b"0", b"1", b"A", b"F", b"ff", b" ", b"\t", b"\\", b"\x00", b"\x81", b"\xe9", b"\x80", b'"',
              b"absente", b"\r"]
    for s in range(40):
        folder = os.path.join(root, f"r{s}")
        os.makedirs(folder)
        addresses = [bytes(rnd.choice(b"0123ABab") for _ in range(rnd.randint(0, 9)))
                     for _ in range(rnd.randint(1, 30))]
        base = [rnd.choice(addresses) + (b" " if rnd.random() < 0.9 else b"") +
                b"".join(rnd.choice(pieces) for _ in range(rnd.randint(0, 5))) for _ in range(rnd.randint(0, 300))]
        for f in range(rnd.randint(1, 6)):
            lines = list(base)
            for _ in range(rnd.randint(0, 40)):
                op = rnd.random()
                if not lines or op < 0.3:
                    lines.insert(rnd.randint(0, len(lines)), rnd.choice(addresses) + b" " + rnd.choice(pieces))
                elif op < 0.6:
                    del lines[rnd.randrange(len(lines))]
                else:
                    i = rnd.randrange(len(lines))
                    lines[i] += rnd.choice(pieces)
            if rnd.random() < 0.3:
                rnd.shuffle(lines)
            end = rnd.choice([b"\r\n", b"\n"])
            text = end.join(lines) + (end + b":00000001FF" + end if rnd.random() < 0.5 else b"")
            with open(os.path.join(folder, f"f{f}.cfg"), "wb") as out:
                out.write(text)
        sets.append(folder)
    for name, files, lines in (("many300", 300, 300), ("many40", 40, 20)):
        folder = os.path.join(root, name)
        os.makedirs(folder)
        for f in range(files):
            r = random.Random(f)
            with open(os.path.join(folder, f"f{f:03}.cfg"), "wb") as out:
                out.write(b"".join(b"%04X %02X\r\n" % (r.randrange(4000), r.randrange(256)) for _ in range(lines)))
        sets.append(folder)
    return sets


def output(program, arguments):
    result = subprocess.run([program, *arguments], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    return hashlib.sha256(result.stdout).hexdigest(), result.returncode


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--without-huge", action="store_true")
    parser.add_argument("base")
    parser.add_argument("new")
    arguments = parser.parse_args()
    compared = differing = 0
    with tempfile.TemporaryDirectory() as root:
        for folder in make_sets(root, not arguments.without_huge):
            files = sorted(os.path.join(folder, name) for name in os.listdir(folder))
            forms = [["--table", "--all", *files]]
            if len(files) >= 2:
                forms = [["--diff", files[0], files[1]], ["--table", *files]] + forms
            for form in forms:
                compared += 1
                base, new = output(arguments.base, form), output(arguments.new, form)
                if base != new:
                    differing += 1
                    print(f"differs: {form[0]} {os.path.basename(folder)}: {base} / {new}")
    print(f"{compared} outputs compared, {differing} differ")
    return 1 if differing else 0


if __name__ == "__main__":
    sys.exit(main())
