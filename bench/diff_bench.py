#!/usr/bin/python3
"""Times `cfgview --diff` beside GNU diff on the same pair of huge files.

Generates the 100 MB file of window_bench (11.1 M lines such as "1A2B 3F",
addresses repeating) and a copy with about 1 % of its lines' data changed,
0.1 % of its lines removed and 0.1 % added, then runs both commands on the
pair, taking turns, and gives the medians of their wall time and peak
resident memory (GNU time's %e and %M), and their ratios. Several builds
(NAME=PROGRAM) take turns with GNU diff, so that two can be weighed in one
run of the shared machine. Run by hand.

With --shuffle the copy's lines also come in a random order, so that
nearly every entry waits for its partner in the comparison's table.

--without-gnu leaves GNU diff out (it takes minutes on a shuffled pair);
the ratios are then to the first build.

With --table N, N edited copies are made (each with a seed of its own), and
each build also runs `cfgview --table` of the file and all of them, taking
turns with its --diff of the file and the first copy; the table's rows'
bytes (its output less its header) are given beside it.

    bench/diff_bench.py [--rounds N] [--mb SIZE] [--shuffle] [--without-gnu] [--table N] [NAME=]PROGRAM...
"""
import argparse
import os
import random
import statistics
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import user_load  # noqa: E402  the same generator and edited copy


def shuffled(path, seed=2027):
    with open(path, "rb") as inp:
        lines = inp.read().split(b"\r\n")
    ending = lines.pop() if lines and lines[-1] == b"" else None
    random.Random(seed).shuffle(lines)
    with open(path, "wb") as out:
        out.write(b"\r\n".join(lines))
        if ending is not None:
            out.write(b"\r\n")


def timed(command, output=None):
    with open(output or os.devnull, "wb") as out:
        result = subprocess.run(["/usr/bin/time", "-f", "%e %M", *command], stdout=out,
                                stderr=subprocess.PIPE, text=True)
    seconds, kilobytes = result.stderr.strip().splitlines()[-1].split()
    return result.returncode, float(seconds), int(kilobytes) / 1024


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--mb", type=int, default=100)
    parser.add_argument("--shuffle", action="store_true")
    parser.add_argument("--without-gnu", action="store_true")
    parser.add_argument("--table", type=int, default=0, metavar="COPIES")
    parser.add_argument("programs", nargs="+", metavar="[NAME=]PROGRAM")
    arguments = parser.parse_args()
    scratch = tempfile.mkdtemp(prefix="diff-bench-")
    try:
        old = os.path.join(scratch, "old.cfg")
        new = os.path.join(scratch, "new.cfg")
        lines = user_load.generate(old, arguments.mb * 1_000_000, float("inf"))
        changed, removed, added = user_load.edited_copy(old, new)
        if arguments.shuffle:
            shuffled(new)
        print(f"{lines:,} lines; the copy: {changed:,} changed, {removed:,} removed, {added:,} added"
              + (", shuffled" if arguments.shuffle else ""))
        copies = [new]
        for k in range(1, arguments.table):
            copies.append(os.path.join(scratch, f"new{k}.cfg"))
            user_load.edited_copy(old, copies[-1], seed=2026 + k)
            if arguments.shuffle:
                shuffled(copies[-1])
        commands = {}
        outputs = {}
        for given in arguments.programs:
            name, _, program = given.rpartition("=")
            commands[f"{name or 'cfgview'} --diff"] = [os.path.abspath(program), "--diff", old, new]
            if arguments.table:
                label = f"{name or 'cfgview'} --table of {arguments.table + 1}"
                commands[label] = [os.path.abspath(program), "--table", old, *copies]
                outputs[label] = os.path.join(scratch, "table.txt")
        if not arguments.without_gnu:
            commands["GNU diff"] = ["diff", old, new]
        base = "GNU diff" if not arguments.without_gnu else next(iter(commands))
        results = {name: [] for name in commands}
        for round_number in range(arguments.rounds):
            for name in (list(commands) if round_number % 2 == 0 else list(commands)[::-1]):
                status, seconds, mb = timed(commands[name], outputs.get(name))
                if name in outputs:
                    with open(outputs[name], "rb") as table:
                        header = len(table.readline())
                    print(f"  {name}: the rows' bytes {(os.path.getsize(outputs[name]) - header) / 1e6:.1f} MB",
                          file=sys.stderr)
                results[name].append((seconds, mb))
                print(f"  round {round_number + 1}, {name}: {seconds:.2f} s, {mb:.0f} MB (status {status})",
                      file=sys.stderr, flush=True)
        base_time = statistics.median(s for s, _ in results[base])
        base_mb = statistics.median(m for _, m in results[base])
        print(f"\nmedians of {arguments.rounds} runs")
        print(f"| command | time | peak memory | time / {base} | memory / {base} |")
        print("|---|---|---|---|---|")
        for name in commands:
            seconds = statistics.median(s for s, _ in results[name])
            mb = statistics.median(m for _, m in results[name])
            print(f"| {name} | {seconds:.2f} s | {mb:.0f} MB | {seconds / base_time:.3f} | {mb / base_mb:.3f} |")
    finally:
        subprocess.run(["rm", "-rf", scratch])


if __name__ == "__main__":
    main()
