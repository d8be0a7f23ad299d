#!/usr/bin/python3
"""Times a load the way a user waits for it, in builds of the program side by side.

Each run starts a program in a real X window (Xvfb, openbox managing the
windows), opens the file dialog with Ctrl+O, types the file's name and times
from the Return that accepts it until the program stays idle (its threads
together use the processor less than half of every 50 ms for two seconds;
the end is the last moment they worked). Its peak resident memory is the
kernel's high-water mark of the process. The builds take turns within each
round, so that a slow spell of the shared machine falls on all of them.

Two settings, each on a 1,000,000-line (9 MB) and a 100 MB (11.1 M lines)
file generated as window_bench does:
  - no assistive tool: no session bus at all, as on a bare X server;
  - a screen reader: the AT-SPI bus on and a client connected that, as a
    screen reader does, listens to focus, caret and text events and reads
    the caret's line at each of them.
And, with no tool, the close: the 100 MB file named on the command line,
Alt+F4 once its progress shows, timed until the program has ended.

And the comparison (--only compare, builds that have it): each file loaded
as above, then Ctrl+D, the name of a copy with about 1 % of its data
changed, 0.1 % of its lines removed and some added (edited_copy, which
bench/diff_bench.py uses too), timed from the Return until idle, beside the load's own time in the same
run, and the peak memory after the load and after the comparison.

With --references N, the comparison is with N such copies at once (each
edited with a seed of its own), chosen together in the dialog; with
--references 1,3 each build compares with one and with three in every
round, and the three's time over the one's, by the same build in the same
round, is given too.

    bench/user_load.py [--rounds N] [--only plain|close|reader|compare] [--lines N,...] [--references N,...]
                       NAME=PROGRAM...

Medians of the rounds, then each program's ratio to the first one. Run by
hand: it takes minutes, and the machine should be otherwise quiet.
"""
import argparse
import os
import random
import signal
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPTS = os.path.join(HERE, "..", "scripts")
END_MARKER = b"Fin du fichier  pour Quartz = 10 MHZ"
POLL = 0.005  # seconds between looks at the processor time
WINDOW = 0.05  # seconds over which work is told from idling
QUIET = 2.0  # seconds without work that end a load


def generate(path, target_bytes, max_lines):
    """Lines such as "1A2B 3F" with CR LF, from the same generator as bench/GeneratedFile.h."""
    state = 12345
    size = lines = 0
    with open(path, "wb") as out:
        chunk = []
        while size < target_bytes and lines < max_lines:
            state = (state * 1664525 + 1013904223) & 0xFFFFFFFF
            line = b"%04X %02X\r\n" % (state >> 16, (state >> 8) & 0xFF)
            chunk.append(line)
            size += len(line)
            lines += 1
            if len(chunk) == 100000:
                out.write(b"".join(chunk))
                chunk = []
        out.write(b"".join(chunk))
        out.write(END_MARKER + b"\r\n")
    return lines


def edited_copy(source, target, seed=2026):
    rng = random.Random(seed)
    changed = removed = added = 0
    with open(source, "rb") as inp, open(target, "wb") as out:
        for line in inp:
            roll = rng.random()
            if roll < 0.001:
                removed += 1
                continue
            if roll < 0.002:
                out.write(b"%04X %02X\r\n" % (rng.randrange(0x10000), rng.randrange(0x100)))
                added += 1
            if roll < 0.012 and b" " in line and not line.startswith(b"Fin"):
                address, _, _ = line.partition(b" ")
                line = address + b" %02X\r\n" % rng.randrange(0x100)
                changed += 1
            out.write(line)
    return changed, removed, added

def cpu_seconds(pid):
    """Processor time of all the process's threads, in seconds, to the nanosecond."""
    total = 0
    try:
        for task in os.listdir(f"/proc/{pid}/task"):
            try:
                with open(f"/proc/{pid}/task/{task}/schedstat") as stat:
                    total += int(stat.read().split()[0])
            except (FileNotFoundError, ProcessLookupError):
                pass
    except FileNotFoundError:
        return None
    return total / 1e9


def peak_mb(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) / 1024
    return float("nan")


def read_bytes(pid):
    """Bytes the process has read so far, from files or anything else."""
    with open(f"/proc/{pid}/io") as io:
        for line in io:
            if line.startswith("rchar:"):
                return int(line.split()[1])
    return 0


def xdotool(*arguments):
    return subprocess.run(["xdotool", *arguments], capture_output=True, text=True).stdout.strip()


def wait_for(condition, seconds, what):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(0.05)
    raise RuntimeError(f"timed out waiting for {what}")


def wait_idle(pid, since):
    """The moment after `since` at which the program last worked, once it has been quiet.

    Working is using the processor at least half of WINDOW; the caret's
    blinking and the file's follower take a few milliseconds now and then,
    which is idle. The end is refined to the last poll in which it worked
    most of the time."""
    samples = [(time.monotonic(), cpu_seconds(pid))]
    last_heavy = None
    first = 0  # the oldest sample within WINDOW of the newest
    while True:
        time.sleep(POLL)
        now, used = time.monotonic(), cpu_seconds(pid)
        if used is None:
            raise RuntimeError("the program ended during the load")
        samples.append((now, used))
        while samples[first + 1][0] <= now - WINDOW:
            first += 1
        if used - samples[first][1] >= 0.5 * (now - samples[first][0]):
            last_heavy = len(samples) - 1
        quiet_since = samples[last_heavy][0] if last_heavy is not None else since
        if now - quiet_since > QUIET:
            break
    if last_heavy is None:
        return since
    end = last_heavy
    while end > 0 and samples[end][1] - samples[end - 1][1] < 0.5 * (samples[end][0] - samples[end - 1][0]):
        end -= 1
    return max(since, samples[end][0])


def one_load(program, path):
    environment = dict(os.environ)
    log = open(os.devnull, "w")
    process = subprocess.Popen([program], env=environment, stdout=log, stderr=log)
    try:
        window = wait_for(lambda: xdotool("search", "--pid", str(process.pid), "--name", "^Form1$"), 60,
                          "the window").split()[0]
        xdotool("windowactivate", "--sync", window)
        # The program settles before the dialog opens, so that its start is not timed.
        wait_idle(process.pid, time.monotonic())
        xdotool("key", "--clearmodifiers", "ctrl+o")
        wait_for(lambda: xdotool("getactivewindow") not in ("", window), 30, "the file dialog")
        wait_idle(process.pid, time.monotonic())
        xdotool("type", "--delay", "1", path)
        wait_idle(process.pid, time.monotonic())
        before = peak_mb(process.pid)
        start = time.monotonic()
        xdotool("key", "Return")
        end = wait_idle(process.pid, start)
        # The boxes hold at least the file's text: a Return that did not
        # take (the dialog not ready for it) loaded nothing.
        if peak_mb(process.pid) - before < os.path.getsize(path) / 2e6:
            return None
        return end - start, peak_mb(process.pid)
    finally:
        process.send_signal(signal.SIGTERM)
        try:
            process.wait(20)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def type_and_time(process, key, path):
    """Opens a file dialog with `key`, types `path` (a name, or several of one folder between quotes), and
    times from the Return until idle."""
    window = xdotool("search", "--pid", str(process.pid), "--name", "^Form1$").split()[0]
    xdotool("windowactivate", "--sync", window)
    wait_idle(process.pid, time.monotonic())
    xdotool("key", "--clearmodifiers", key)
    wait_for(lambda: xdotool("getactivewindow") not in ("", window), 30, "the file dialog")
    wait_idle(process.pid, time.monotonic())
    # Several quoted names, typed as fast as one, sometimes reach the dialog
    # while its completion still moves the caret: slower then.
    xdotool("type", "--delay", "1" if path.count('"') == 0 else "15", path)
    wait_idle(process.pid, time.monotonic())
    start = time.monotonic()
    xdotool("key", "Return")
    return wait_idle(process.pid, start) - start


def one_compare(program, path, references):
    """(load s, peak MB after it, comparison s, peak MB after it), or None when a dialog missed its name."""
    process = subprocess.Popen([program], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        wait_for(lambda: xdotool("search", "--pid", str(process.pid), "--name", "^Form1$"), 60, "the window")
        wait_idle(process.pid, time.monotonic())
        # Each step reads its files whole, unless a dialog's Return did not take.
        read = read_bytes(process.pid)
        loaded = type_and_time(process, "ctrl+o", path)
        loaded_mb = peak_mb(process.pid)
        if read_bytes(process.pid) - read < os.path.getsize(path):
            return None
        read = read_bytes(process.pid)
        typed = references[0] if len(references) == 1 else " ".join(f'"{name}"' for name in references)
        compared = type_and_time(process, "ctrl+d", typed)
        if read_bytes(process.pid) - read < os.path.getsize(path) + sum(map(os.path.getsize, references)):
            return None
        return loaded, loaded_mb, compared, peak_mb(process.pid)
    finally:
        process.send_signal(signal.SIGTERM)
        try:
            process.wait(20)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def compare_session(programs, files, rounds, counts=(1,)):
    """Each build compared with each count of references in turn, in every round."""
    print(f"\nComparison with {', '.join(map(str, counts))} reference(s) after a load, no assistive tool: "
          f"medians of {rounds} runs")
    print("| file | references | build | load | comparison | comparison / load | peak after load | "
          "after comparison | ratio |")
    print("|---|---|---|---|---|---|---|---|---|")
    for label, path in files:
        all_references = [path + (f".reference{k}" if k else ".reference") for k in range(max(counts))]
        for k, reference in enumerate(all_references):
            edited_copy(path, reference, seed=2026 + k)
        results = {}
        for round_number in range(rounds):
            turn = [(name, program, count) for name, program in programs for count in counts]
            for name, program, count in turn if round_number % 2 == 0 else turn[::-1]:
                references = all_references[:count]
                for _ in range(3):
                    measured = one_compare(program, path, references)
                    if measured is not None:
                        break
                    print(f"  {name}: a dialog did not take the name; again", file=sys.stderr, flush=True)
                else:
                    raise RuntimeError("a dialog never took the name")
                results.setdefault((name, count), []).append(measured)
                print(f"  compare, round {round_number + 1}, {label}, {count} reference(s), {name}: "
                      f"load {measured[0]:.3f} s {measured[1]:.1f} MB, "
                      f"comparison {measured[2]:.3f} s {measured[3]:.1f} MB", file=sys.stderr, flush=True)
        for count in counts:
            for name, _ in programs:
                runs = results[(name, count)]
                load, load_mb, compare, compare_mb = (statistics.median(run[i] for run in runs) for i in range(4))
                # A small file's load and comparison can both end within one look.
                ratio = statistics.median(run[2] / max(run[0], POLL) for run in runs)
                memory = statistics.median(run[3] / run[1] for run in runs)
                print(f"| {label} | {count} | {name} | {load:.3f} s | {compare:.3f} s | {ratio:.3f} | "
                      f"{load_mb:.1f} MB | {compare_mb:.1f} MB | {memory:.3f} |")
        # Several counts: each one's comparison over the first count's, by
        # the same build in the same round.
        for count in counts[1:]:
            for name, _ in programs:
                over = statistics.median(many[2] / first[2] for first, many in
                                         zip(results[(name, counts[0])], results[(name, count)]))
                print(f"  {label}, {name}: {count} references over {counts[0]}, median of the rounds: {over:.2f}")
    sys.stdout.flush()


def one_close(program, path):
    """Seconds from Alt+F4, while a load of `path` shows its progress, until the program has ended."""
    process = subprocess.Popen([program, path], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        # The progress dialog is the program's second window on the screen.
        wait_for(lambda: len(xdotool("search", "--onlyvisible", "--pid", str(process.pid)).split()) >= 2, 60,
                 "the progress dialog")
        window = xdotool("search", "--pid", str(process.pid), "--name", "^Form1$").split()[0]
        xdotool("windowactivate", "--sync", window)
        start = time.monotonic()
        xdotool("key", "--clearmodifiers", "alt+F4")
        process.wait(120)
        return time.monotonic() - start
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()


READER_CLIENT = r"""
import pyatspi, sys

def read_line(event):
    try:
        text = event.source.queryText()
        offset = text.caretOffset
        text.getTextAtOffset(max(offset, 0), pyatspi.TEXT_BOUNDARY_LINE_START)
        text.characterCount
    except Exception:
        pass

for kind in ("focus:", "object:state-changed:focused", "object:text-caret-moved",
             "object:text-changed:insert", "object:text-changed:delete", "object:text-selection-changed",
             "window:activate"):
    pyatspi.Registry.registerEventListener(read_line, kind)
print("listening", flush=True)
pyatspi.Registry.start()
"""


def measure(programs, files, rounds, setting):
    """{(file, name): [(seconds, mb), ...]} over the rounds, the programs alternated."""
    results = {}
    for round_number in range(rounds):
        for label, path in files:
            order = programs if round_number % 2 == 0 else programs[::-1]
            for name, program in order:
                for _ in range(3):
                    measured = one_load(program, path)
                    if measured is not None:
                        break
                    print(f"  {name}: the file dialog did not take the name; again", file=sys.stderr, flush=True)
                else:
                    raise RuntimeError("the file dialog never took the name")
                seconds, mb = measured
                results.setdefault((label, name), []).append((seconds, mb))
                print(f"  {setting}, round {round_number + 1}, {label}, {name}: {seconds:.3f} s, {mb:.1f} MB",
                      file=sys.stderr, flush=True)
    return results


def report(setting, programs, files, results):
    first = programs[0][0]
    print(f"\n{setting}: medians of {len(next(iter(results.values())))} runs")
    print(f"| file | build | time | peak memory | time / {first} | memory / {first} |")
    print("|---|---|---|---|---|---|")
    for label, _ in files:
        base_time = statistics.median(s for s, _ in results[(label, first)])
        base_mb = statistics.median(m for _, m in results[(label, first)])
        for name, _ in programs:
            seconds = statistics.median(s for s, _ in results[(label, name)])
            mb = statistics.median(m for _, m in results[(label, name)])
            print(f"| {label} | {name} | {seconds:.3f} s | {mb:.1f} MB | {seconds / base_time:.3f} | "
                  f"{mb / base_mb:.3f} |")
    sys.stdout.flush()


def inside(arguments):
    """On the X server with its window manager: generate, measure, report."""
    programs = []
    for item in arguments.programs:
        name, _, program = item.partition("=")
        programs.append((name, os.path.abspath(program)))
    scratch = tempfile.mkdtemp(prefix="user-load-")
    files = []
    for count in arguments.lines:
        path = os.path.join(scratch, f"{count}.cfg")
        if count == 0:
            lines = generate(path, 100_000_000, float("inf"))
            label = f"100 MB ({lines:,} lines)"
        else:
            generate(path, float("inf"), count)
            label = f"{count:,} lines ({os.path.getsize(path) / 1e6:.0f} MB)"
        files.append((label, path))
    os.environ["LC_ALL"] = "C.UTF-8"
    for variable in ("QT_QPA_PLATFORM", "QT_ACCESSIBILITY", "QT_LINUX_ACCESSIBILITY_ALWAYS_ON"):
        os.environ.pop(variable, None)
    os.environ["XDG_RUNTIME_DIR"] = os.path.join(scratch, "runtime")
    os.makedirs(os.environ["XDG_RUNTIME_DIR"], mode=0o700)
    try:
        if arguments.only in (None, "plain"):
            os.environ.pop("DBUS_SESSION_BUS_ADDRESS", None)
            report("No assistive tool", programs, files, measure(programs, files, arguments.rounds, "plain"))
        if arguments.only in (None, "close"):
            huge = next((path for label, path in files if label.startswith("100 MB")), files[-1][1])
            results = {}
            for round_number in range(arguments.rounds):
                for name, program in programs if round_number % 2 == 0 else programs[::-1]:
                    seconds = one_close(program, huge)
                    results.setdefault(name, []).append(seconds)
                    print(f"  close, round {round_number + 1}, {name}: {seconds:.3f} s", file=sys.stderr, flush=True)
            print(f"\nAlt+F4 during the load of {os.path.basename(huge)}, until the program has ended: "
                  f"medians of {arguments.rounds} runs")
            print("| build | time |")
            print("|---|---|")
            for name, _ in programs:
                print(f"| {name} | {statistics.median(results[name]):.3f} s |")
            sys.stdout.flush()
        if arguments.only == "compare":
            os.environ.pop("DBUS_SESSION_BUS_ADDRESS", None)
            compare_session(programs, files, arguments.rounds, arguments.references)
        if arguments.only in (None, "reader"):
            # A session bus of its own, the accessibility bus on, and the client listening.
            command = [sys.executable, os.path.abspath(__file__), "--reader-session", "--rounds",
                       str(arguments.rounds), "--lines", ",".join(map(str, arguments.lines)), "--scratch", scratch,
                       *arguments.programs]
            subprocess.run(["dbus-run-session", "--", *command], check=True)
    finally:
        subprocess.run(["rm", "-rf", scratch])


def reader_session(arguments):
    subprocess.run(["dbus-send", "--session", "--print-reply=literal", "--dest=org.a11y.Bus", "/org/a11y/bus",
                    "org.freedesktop.DBus.Properties.Set", "string:org.a11y.Status", "string:IsEnabled",
                    "variant:boolean:true"], check=True, stdout=subprocess.DEVNULL)
    client = subprocess.Popen([sys.executable, "-c", READER_CLIENT], stdout=subprocess.PIPE, text=True)
    try:
        if client.stdout.readline().strip() != "listening":
            raise RuntimeError("the screen reader client did not start")
        programs = []
        for item in arguments.programs:
            name, _, program = item.partition("=")
            programs.append((name, os.path.abspath(program)))
        files = []
        for count in arguments.lines:
            path = os.path.join(arguments.scratch, f"{count}.cfg")
            label = (f"100 MB ({sum(1 for _ in open(path, 'rb')) - 1:,} lines)" if count == 0
                     else f"{count:,} lines ({os.path.getsize(path) / 1e6:.0f} MB)")
            files.append((label, path))
        report("A screen reader connected", programs, files, measure(programs, files, arguments.rounds, "reader"))
    finally:
        client.terminate()
        client.wait()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--only", choices=("plain", "close", "reader", "compare"))
    parser.add_argument("--lines", type=lambda text: [int(n) for n in text.split(",")], default=[1_000_000, 0],
                        help="lines of each file; 0 for the 100 MB file (default 1000000,0)")
    parser.add_argument("--references", type=lambda text: [int(n) for n in text.split(",")], default=[1],
                        help="how many references at once; several, each in turn (default 1)")
    parser.add_argument("--reader-session", action="store_true", help=argparse.SUPPRESS)
    parser.add_argument("--scratch", help=argparse.SUPPRESS)
    parser.add_argument("programs", nargs="+", metavar="NAME=PROGRAM")
    arguments = parser.parse_args()
    if arguments.reader_session:
        reader_session(arguments)
    elif os.environ.get("CFGVIEW_USER_LOAD_DISPLAY"):
        inside(arguments)
    else:
        os.environ["CFGVIEW_USER_LOAD_DISPLAY"] = "1"
        os.execvp("bash", ["bash", os.path.join(SCRIPTS, "with-display"), "1280x1024x24", "bash",
                           os.path.join(SCRIPTS, "with-window-manager"), sys.executable, *sys.argv])


if __name__ == "__main__":
    main()
