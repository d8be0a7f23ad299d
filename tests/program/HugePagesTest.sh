#!/usr/bin/env bash
# The restart with huge pages: the C library reads the setting at the second
# start, whatever the user had set stays, nothing the program starts
# inherits the setting, and the program's help and version start only once.
#
#   HugePagesTest.sh PROBE PROGRAM
#
# PROBE starts as the program does and prints what it saw (HugePagesProbe.cpp).
set -uo pipefail
probe=$1
program=$2
failures=0
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# check NAME EXPECTED ACTUAL
check() {
  if [ "$2" = "$3" ]; then
    echo "ok: $1"
  else
    echo "FAIL: $1: '$3', expected '$2'"
    failures=$((failures + 1))
  fi
}

# The C library advises huge pages only when the system's transparent huge
# pages are on for the programs that ask (madvise).
mode=$(sed -n 's/.*\[\(.*\)\].*/\1/p' /sys/kernel/mm/transparent_hugepage/enabled 2>/dev/null)
advised=$([ "$mode" = madvise ] && echo yes || echo "${mode:-no THP}")

# row NAME SETUP STARTS LEFT: the probe run with the environment that SETUP
# (an env argument, or -u) gives GLIBC_TUNABLES.
row() {
  local name=$1 setup=$2 starts=$3 left=$4
  rm -f "$scratch/starts"
  env $setup "$probe" "$scratch/starts" >"$scratch/out" 2>&1
  check "$name: starts" "$starts" "$(wc -l <"$scratch/starts")"
  if [ "$advised" = yes ]; then
    check "$name: huge pages for a large block" "huge pages advised: yes" "$(grep '^huge pages' "$scratch/out")"
  else
    echo "skipped: $name: huge pages for a large block (transparent huge pages: $advised)"
  fi
  check "$name: what is left for other programs" "$left" "$(grep '^left' "$scratch/out" | tr '\n' ' ')"
}

row "none set" "-u GLIBC_TUNABLES" 2 ""
row "set empty" "GLIBC_TUNABLES=" 2 ""
row "other tunables set" "GLIBC_TUNABLES=glibc.malloc.trim_threshold=131072" 2 \
  "left: GLIBC_TUNABLES=glibc.malloc.trim_threshold=131072 "
row "huge pages set already" "GLIBC_TUNABLES=glibc.malloc.hugetlb=1" 1 \
  "left: GLIBC_TUNABLES=glibc.malloc.hugetlb=1 "

# The dynamic loader says each time it starts the program.
for option in --version --help; do
  starts=$(env -u GLIBC_TUNABLES LD_DEBUG=files "$program" "$option" 2>&1 >/dev/null |
    grep -c 'transferring control')
  check "cfgview $option starts once" 1 "$starts"
done

[ "$failures" -eq 0 ] || { echo "$failures failed"; exit 1; }
