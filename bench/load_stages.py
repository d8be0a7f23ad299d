#!/usr/bin/env python3
"""Splits a profile of window_bench into the stages of a window load.

Reads `perf script -F comm,pid,ip,sym` output of a run recorded with
`--call-graph dwarf`, keeps the samples of the busiest process (the huge
file's window load) and gives each sample to the stage of the frame nearest
its leaf that names one, so that a page fault counts for whoever touched the
page. With the load's time in seconds (measured without the profiler) as
the argument, it also gives each stage's share of that time.
"""
import collections
import sys

STAGES = [
    ("QScintilla's notice to assistive tools (UTF-16 copy, character count)",
     ["positionAsOffset", "textInserted", "textDeleted", "bytesAsText"]),
    ("QScintilla's copy of each append for its signal", ["QsciScintillaQt::NotifyParent"]),
    ("text room: growth copies, zero-fill", ["SplitVector<char>::ReAllocate", "SplitVector<char>::RoomFor",
                                             "CellBuffer::Allocate"]),
    ("line-start index growth", ["SplitVector<int>::ReAllocate", "SplitVector<int>::RoomFor"]),
    ("editor insert: bytes, line starts", ["BasicInsertString", "CellBuffer::InsertString",
                                           "Document::InsertString"]),
    ("code page conversion", ["TAnsiCodec"]),
    ("width measure", ["LineWidth", "WidestLine"]),
    ("gathering the lines", ["TMemoLines::Add"]),
    ("core: reading and listing", ["ListLines", "AddLineTo", "TPrefixedEntry", "TLineReader", "TFileSource"]),
    ("events and the progress dialog", ["processEvents", "QProgressDialog", "TLoadProgress::Continue"]),
]


def samples(lines):
    sample = None
    for line in lines:
        if not line.strip():
            if sample:
                yield sample
            sample = None
        elif not line.startswith((" ", "\t")):
            sample = (line.split()[1], [])
        elif sample is not None:
            parts = line.strip().split(None, 1)
            sample[1].append(parts[1] if len(parts) > 1 else "")
    if sample:
        yield sample


def stage_of(frames):
    for frame in frames:
        for name, markers in STAGES:
            if any(marker in frame for marker in markers):
                return name
    return "other"


def main():
    every = list(samples(sys.stdin))
    busiest = collections.Counter(pid for pid, _ in every).most_common(1)[0][0]
    counts = collections.Counter(stage_of(frames) for pid, frames in every if pid == busiest)
    total = sum(counts.values())
    seconds = float(sys.argv[1]) if len(sys.argv) > 1 else 0.0
    print(f"{total} samples of process {busiest}")
    print("| stage | share | seconds |")
    print("|---|---|---|")
    for name in [name for name, _ in STAGES] + ["other"]:
        share = counts[name] / total
        print(f"| {name} | {100 * share:.1f} % | {share * seconds:.2f} |")


main()
