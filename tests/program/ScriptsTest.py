#!/usr/bin/python3
"""What scripts and git get of cfgview, the program as it is linked.

JSON Lines read back by a JSON parser hold what the tab-separated output
holds (itself checked against the model by listing_tests), on random sets;
--ignore leaves out exactly the rows of the addresses it names; standard
input and pipes give the bytes files give; colour goes to a terminal only;
real git compares .cfg files by address through --text and --git-diff; bad
input is refused with status 2.

    ScriptsTest.py PROGRAM [RUNNER...]

RUNNER, such as wine, starts the program when it is not native; pipes by
name, the terminal and git are then left to the native run.
"""
import json
import os
import pty
import random
import shlex
import shutil
import subprocess
import sys
import tempfile
import threading

program = [*sys.argv[2:], os.path.abspath(sys.argv[1]) if len(sys.argv) == 2 else sys.argv[1]]
native = len(sys.argv) == 2
failures = 0
scratch = tempfile.mkdtemp()


def check(condition, what, said=""):
    global failures
    if condition:
        print("ok:", what)
    else:
        failures += 1
        print("FAIL:", what)
        if said:
            print(said)


def run(*arguments, stdin=None, env=None):
    return subprocess.run(program + list(arguments), input=stdin, capture_output=True,
                          env=env if env is not None else os.environ)


def write(name, data):
    path = os.path.join(scratch, name)
    with open(path, "wb") as out:
        out.write(data)
    return path


# --- random sets -----------------------------------------------------------

ADDRESSES = [b"1", b"12", b"0100", b"01ff", b"A", b"FFFF", b"ffff", b"G7", b"\xe9"]
PIECES = [b"3F", b"", b" ", b"\t", b"\\", b"\\N", b'"', b"absente", b"\xe9", b"\x81", b"\x00", b"\x7f",
          b"\x1b", b"x\ny", b"\x9d"]


def random_file(rnd):
    lines = []
    for _ in range(rnd.randint(0, 30)):
        data = b"".join(rnd.choice(PIECES) for _ in range(rnd.randint(0, 3)))
        lines.append(rnd.choice(ADDRESSES) + b" " + data)
    return b"".join(line + rnd.choice([b"\r\n", b"\n"]) for line in lines)


def edited(text, rnd):
    lines = text.split(b"\n")
    for _ in range(rnd.randint(0, 6)):
        at = rnd.randrange(len(lines))
        choice = rnd.random()
        if choice < 0.3:
            del lines[at]
        elif choice < 0.6:
            lines.insert(at, rnd.choice(ADDRESSES) + b" " + rnd.choice(PIECES))
        else:
            lines[at] += rnd.choice(PIECES)
        if not lines:
            lines = [b""]
    return b"\n".join(lines)


def unescape(field):
    """A field as --diff escapes it, as text: \\xHH as the character HH."""
    out = []
    text = field.decode("utf-8")
    at = 0
    while at < len(text):
        if text[at] == "\\":
            kind = text[at + 1]
            if kind == "x":
                out.append(chr(int(text[at + 2:at + 4], 16)))
                at += 4
                continue
            out.append({"\\": "\\", "t": "\t", "n": "\n"}[kind])
            at += 2
        else:
            out.append(text[at])
            at += 1
    return "".join(out)


def tsv_rows(output):
    return [line.split(b"\t") for line in output.split(b"\n")[:-1]]


def json_lines(output):
    return [json.loads(line) for line in output.decode("utf-8").split("\n")[:-1]]


def diff_as_json(rows):
    said = {b"~": "changed", b"-": "removed", b"+": "added"}
    made = []
    for row in rows:
        sign, address, *data = row
        old = unescape(data[0]) if sign != b"+" else None
        new = unescape(data[-1]) if sign != b"-" else None
        made.append({"change": said[sign], "address": unescape(address), "old": old, "new": new})
    return made


def table_as_json(rows):
    return [{"address": unescape(row[0]), "data": [None if cell == b"\\N" else unescape(cell) for cell in row[1:]]}
            for row in rows]


def hex_number(text):
    return int(text, 16) if text and all(c in "0123456789abcdefABCDEF" for c in text) else None


def ignores(items, address):
    number = hex_number(address)
    if number is None:
        return False
    for item in items:
        if "-" in item:
            low, high = item.split("-")
            if int(low, 16) <= number <= int(high, 16):
                return True
        elif item.upper() == address.upper():
            return True
    return False


rnd = random.Random(2027)
# Under Wine a start takes a second: a few rounds there, many here.
rounds = 60 if native else 4
for round_ in range(rounds):
    first = random_file(rnd)
    texts = [first] + [edited(first, rnd) if rnd.random() < 0.8 else random_file(rnd)
                       for _ in range(rnd.randint(1, 3))]
    names = [write(f"r{round_}-{k}.cfg", text) for k, text in enumerate(texts)]
    what = f"round {round_}"

    plain = run("--diff", names[0], names[1])
    jsonl = run("--diff", "--format=jsonl", names[0], names[1])
    read = json_lines(jsonl.stdout)
    check(jsonl.returncode == plain.returncode and read[0]["output"] == "diff" and read[0]["version"] == 1
          and len(read[0]["files"]) == 2 and read[1:] == diff_as_json(tsv_rows(plain.stdout)),
          f"{what}: --diff's JSON Lines hold its rows", jsonl.stdout.decode("utf-8", "replace"))

    for table in (["--table"], ["--table", "--all"]):
        plain = run(*table, *names)
        jsonl = run(*table, "--format=jsonl", *names)
        read = json_lines(jsonl.stdout)
        rows = tsv_rows(plain.stdout)
        check(jsonl.returncode == plain.returncode and read[0]["output"] == "table"
              and len(read[0]["files"]) == len(names) and read[1:] == table_as_json(rows[1:]),
              f"{what}: {' '.join(table)}'s JSON Lines hold its rows")

    plain = run("--text", names[0])
    jsonl = run("--text", "--format=jsonl", names[0])
    check(plain.returncode == 0 and json_lines(jsonl.stdout)[1:] ==
          [{"address": unescape(row[0]), "data": unescape(row[1])} for row in tsv_rows(plain.stdout)],
          f"{what}: --text's JSON Lines hold its entries")

    lists = [rnd.choice(["12", "ffff", "0-FF", "0100-01FF", "A", "1,FFFF", "0-ffff"]) for _ in range(rnd.randint(1, 2))]
    items = [item for listed in lists for item in listed.split(",")]
    ignoring = [f"--ignore={listed}" for listed in lists]
    for form in (["--diff", names[0], names[1]], ["--table", *names], ["--table", "--all", *names]):
        plain = run(*form)
        kept = run(*ignoring, *form)
        rows = tsv_rows(plain.stdout)
        header = rows[:1] if form[0] == "--table" else []
        address = 1 if form[0] == "--diff" else 0
        expected = header + [row for row in rows[len(header):] if not ignores(items, unescape(row[address]))]
        # A row that is left differs, whatever --all writes.
        differ = any(form[0] == "--diff" or b"\\N" in row[1:] or len(set(row[1:])) > 1
                     for row in expected[len(header):])
        check(tsv_rows(kept.stdout) == expected and kept.returncode == (1 if differ else 0),
              f"{what}: {' '.join(ignoring)} {' '.join(form[:2])} leaves out the rows of those addresses",
              f"status {kept.returncode}\n{kept.stdout!r}\nexpected {expected!r}")
    text = tsv_rows(run("--text", names[0]).stdout)
    check(tsv_rows(run(*ignoring, "--text", names[0]).stdout) ==
          [row for row in text if not ignores(items, unescape(row[0]))], f"{what}: --ignore with --text")

# --- standard input and pipes ------------------------------------------------

old, new = write("old.cfg", texts[0] * 50), write("new.cfg", texts[1] * 50)
with open(old, "rb") as inp:
    old_bytes = inp.read()
expected = run("--diff", old, new)
check(run("--diff", "-", new, stdin=old_bytes).stdout == expected.stdout, "- reads standard input for --diff")
check(run("--text", "-", stdin=old_bytes).stdout == run("--text", old).stdout, "- reads standard input for --text")
check(run("--table", new, "-", stdin=old_bytes).stdout.split(b"\n", 1)[1] ==
      run("--table", new, old).stdout.split(b"\n", 1)[1], "- reads standard input for --table")
if native:
    piped = subprocess.run(["bash", "-c", 'exec "$0" --diff <(cat "$1") "$2"', program[0], old, new],
                           capture_output=True)
    check(piped.stdout == expected.stdout and piped.returncode == expected.returncode,
          "a pipe named as a file (<(...)) gives the file's bytes", piped.stderr.decode())
    fifo = os.path.join(scratch, "fifo")
    os.mkfifo(fifo)

    def feed():
        with open(fifo, "wb") as out:
            out.write(old_bytes)
    writer = threading.Thread(target=feed)
    writer.start()
    from_fifo = run("--diff", fifo, new)
    if writer.is_alive():
        # The program never opened it: a reader of our own lets the writer end.
        os.close(os.open(fifo, os.O_RDONLY | os.O_NONBLOCK))
    writer.join()
    check(from_fifo.stdout == expected.stdout, "a FIFO gives the file's bytes", from_fifo.stderr.decode())

# --- quiet -------------------------------------------------------------------

for form in (["--diff", old, new], ["--table", old, new], ["--diff", old, old], ["--table", "--all", old]):
    quiet = run("-q", *form)
    check(quiet.stdout == b"" and quiet.returncode == run(*form).returncode,
          f"-q {' '.join(os.path.basename(a) for a in form)}: the status alone")
check(run("--quiet", "--diff", old, os.path.join(scratch, "missing.cfg")).returncode == 2, "--quiet still says trouble")

# --- colour --------------------------------------------------------------------

RED = b"\x1b[31m"
environment = {key: value for key, value in os.environ.items() if key != "NO_COLOR"}


def on_terminal(*arguments, env=environment):
    master, slave = pty.openpty()
    process = subprocess.Popen(program + list(arguments), stdout=slave, stderr=subprocess.DEVNULL, env=env)
    os.close(slave)
    said = b""
    while True:
        try:
            piece = os.read(master, 65536)
        except OSError:
            break
        if not piece:
            break
        said += piece
    process.wait()
    os.close(master)
    return said


check(RED not in run("--diff", old, new, env=environment).stdout, "no colour into a pipe")
check(RED in run("--diff", "--color=always", old, new, env=environment).stdout, "--color=always colours a pipe")
check(RED in run("--diff", "--color=always", old, new, env={**environment, "NO_COLOR": "1"}).stdout,
      "--color=always is stronger than NO_COLOR")
if native:
    check(RED in on_terminal("--diff", old, new), "colour on a terminal")
    check(RED not in on_terminal("--diff", old, new, env={**environment, "NO_COLOR": "1"}), "none with NO_COLOR")
    check(RED in on_terminal("--diff", old, new, env={**environment, "NO_COLOR": ""}), "NO_COLOR empty is not set")
    check(RED not in on_terminal("--diff", "--color=never", old, new), "none with --color=never")

# --- bad input -------------------------------------------------------------------

for arguments in (["--diff", "--format=xml", old, new], ["--ignore=12-", "--diff", old, new],
                  ["--ignore=G0", "--diff", old, new], ["--ignore=", "--diff", old, new],
                  ["--git-diff", "a", "b", "c"], ["--color=sometimes", "--diff", old, new],
                  ["-q", "--text", old], ["--text", old, new]):
    refused = run(*arguments)
    said = refused.stderr.decode("utf-8", "replace")
    check(refused.returncode == 2 and said.startswith("cfgview: ") and refused.stdout == b"",
          f"refused with status 2 and its reason: {' '.join(arguments[:2])}", said)

# --- git -------------------------------------------------------------------------

# git gives a path's own bytes, which need not be UTF-8; the header says
# them as given, for a path not merged too. (Wine passes arguments as text.)
if native:
    path = b"\xffconf \xe9.cfg"
    given = subprocess.run([os.fsencode(part) for part in program] +
                           [b"--git-diff", path, os.fsencode(old), b"0" * 40, b"100644",
                            os.fsencode(new), b"0" * 40, b"100644"], capture_output=True)
    check(given.returncode == 0 and given.stdout.startswith(b"--- a/" + path + b"\n+++ b/" + path + b"\n"),
          "--git-diff says a path that is not UTF-8 as its bytes", repr(given.stdout[:80]) + given.stderr.decode())
    unmerged = subprocess.run([os.fsencode(part) for part in program] + [b"--git-diff", path], capture_output=True)
    check(unmerged.returncode == 0 and unmerged.stdout == b"* Unmerged path " + path + b"\n",
          "a path not merged that is not UTF-8, as its bytes", repr(unmerged.stdout))


if native and shutil.which("git"):
    repository = os.path.join(scratch, "repository")
    os.mkdir(repository)

    def git(*arguments):
        return subprocess.run(["git", "-C", repository, *arguments], capture_output=True)
    command = " ".join(shlex.quote(part) for part in program)
    git("init", "-q")
    git("config", "user.email", "test@example.com")
    git("config", "user.name", "Test")
    git("config", "diff.cfgview.textconv", f"{command} --text")
    with open(os.path.join(repository, ".gitattributes"), "w") as out:
        out.write("*.cfg diff=cfgview\n")
    first_version = b"0100 A\r\n12 3F\r\n13 40\r\n14 x\r\n"
    # Lines moved, one changed, one removed, one added.
    second_version = b"13 40\r\n12 3F\r\n0100 B\r\n15 y\r\n"
    with open(os.path.join(repository, "conf.cfg"), "wb") as out:
        out.write(first_version)
    git("add", ".")
    git("commit", "-qm", "first")
    with open(os.path.join(repository, "conf.cfg"), "wb") as out:
        out.write(second_version)
    git("commit", "-qam", "second")
    shown = git("diff", "HEAD~1", "HEAD")
    lines = shown.stdout.decode().splitlines()
    check(shown.returncode == 0 and "-0100\tA" in lines and "+0100\tB" in lines and "-14\tx" in lines
          and "+15\ty" in lines and not any(line[1:].startswith(("12\t", "13\t")) for line in lines if line[:1] in "+-"),
          "git diff through --text compares by address", shown.stdout.decode() + shown.stderr.decode())
    logged = git("log", "-p")
    check(logged.returncode == 0 and "+0100\tB" in logged.stdout.decode().splitlines(), "git log -p through --text")
    git("config", "diff.cfgview.command", f"{command} --git-diff")
    external = git("diff", "HEAD~1", "HEAD")
    lines = external.stdout.decode().splitlines()
    check(external.returncode == 0 and "--- a/conf.cfg" in lines and "+++ b/conf.cfg" in lines
          and "~\t0100\tA\tB" in lines and "-\t14\tx" in lines and "+\t15\ty" in lines,
          "git diff through --git-diff compares by address", external.stdout.decode() + external.stderr.decode())
    with open(os.path.join(repository, "added.cfg"), "wb") as out:
        out.write(b"20 1\r\n")
    git("add", "added.cfg")
    added = git("diff", "--cached")
    lines = added.stdout.decode().splitlines()
    check(added.returncode == 0 and "--- /dev/null" in lines and "+++ b/added.cfg" in lines and "+\t20\t1" in lines,
          "git diff --cached of an added file", added.stdout.decode() + added.stderr.decode())
    git("commit", "-qm", "added")
    git("mv", "conf.cfg", "renamed.cfg")
    with open(os.path.join(repository, "renamed.cfg"), "ab") as out:
        out.write(b"16 z\r\n")
    git("add", "renamed.cfg")
    renamed = git("diff", "--cached", "-M", "HEAD")
    lines = renamed.stdout.decode().splitlines()
    check(renamed.returncode == 0 and "--- a/conf.cfg" in lines and "+++ b/renamed.cfg" in lines
          and "+\t16\tz" in lines, "git diff of a rename", renamed.stdout.decode() + renamed.stderr.decode())

shutil.rmtree(scratch)
print(f"{failures} failure(s)")
sys.exit(1 if failures else 0)
