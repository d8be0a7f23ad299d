#!/usr/bin/env python3
"""What the restart with huge pages costs the program at each start.

Runs `cfgview --no-such-option` on the offscreen platform, which answers
after the restart, alternately with the restart (GLIBC_TUNABLES unset) and
without it (glibc.malloc.hugetlb=1 set already, which the program takes as
done), and prints the medians and their difference. What the restart saves
on a huge load: `build/bench/window_bench` beside
`CFGVIEW_BENCH_HUGE_PAGES=0 build/bench/window_bench`.

    bench/restart_cost.py [PROGRAM [RUNS]]    (build/ui/cfgview, 31)
"""
import os
import statistics
import subprocess
import sys
import time

program = sys.argv[1] if len(sys.argv) > 1 else "build/ui/cfgview"
runs = int(sys.argv[2]) if len(sys.argv) > 2 else 31
plain = {k: v for k, v in os.environ.items() if k != "GLIBC_TUNABLES"}
plain["QT_QPA_PLATFORM"] = "offscreen"
already = dict(plain, GLIBC_TUNABLES="glibc.malloc.hugetlb=1")


def seconds(environment):
    start = time.perf_counter()
    done = subprocess.run([program, "--no-such-option"], env=environment,
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    took = time.perf_counter() - start
    if done.returncode != 2:
        sys.exit(f"{program} --no-such-option ended with {done.returncode}, not 2")
    return took


with_restart, without = [], []
for _ in range(runs):
    with_restart.append(seconds(plain))
    without.append(seconds(already))
a, b = statistics.median(with_restart), statistics.median(without)
print(f"{runs} starts each, medians: with the restart {a * 1e3:.1f} ms, "
      f"without {b * 1e3:.1f} ms, the restart {(a - b) * 1e3:.1f} ms")
