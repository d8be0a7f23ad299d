#!/usr/bin/env bash
# The deb-src entries made for the Windows build's Debian sources come from
# the system's own entries: a mirror's URIs, its keys, the release's suites,
# in either of apt's formats, without third-party archives, disabled
# entries or the entries made before.
set -euo pipefail
source "$(dirname "$0")/../../scripts/lib/debian-source.sh"
etc=$(mktemp -d)
trap 'rm -rf "$etc"' EXIT
mkdir -p "$etc/sources.list.d"
cat >"$etc/sources.list" <<'LIST'
# the mirror, with its options
deb [arch=amd64 signed-by=/usr/share/keyrings/mirror.gpg] http://mirror.example.org/debian bookworm main contrib
deb http://mirror.example.org/debian bookworm-updates main # a comment
deb-src http://elsewhere.example.org/debian bookworm main
deb https://apt.example.com/tool stable main
# deb http://old.example.org/debian bookworm main
LIST
cat >"$etc/sources.list.d/mirror.sources" <<'SOURCES'
Types: deb deb-src
URIs: http://mirror.example.org/debian-security
Suites: bookworm-security trixie-security
Components: main
Signed-By:
 -----BEGIN PGP PUBLIC KEY BLOCK-----
 .
 mQINBGPL
 -----END PGP PUBLIC KEY BLOCK-----

Types: deb
URIs: http://disabled.example.org/debian
Suites: bookworm
Components: main
Enabled: no

Types: deb
URIs: https://download.example.com/linux/debian
Suites: bookworm
Components: stable
SOURCES
printf 'Types: deb-src\nURIs: http://ours.example.org/debian\nSuites: bookworm\nComponents: main\n' \
  >"$etc/sources.list.d/cfgview-src.sources"

expected='Types: deb-src
URIs: http://mirror.example.org/debian
Suites: bookworm
Components: main contrib
Signed-By: /usr/share/keyrings/mirror.gpg

Types: deb-src
URIs: http://mirror.example.org/debian
Suites: bookworm-updates
Components: main

Types: deb-src
URIs: http://mirror.example.org/debian-security
Suites: bookworm-security
Components: main
Signed-By:
 -----BEGIN PGP PUBLIC KEY BLOCK-----
 .
 mQINBGPL
 -----END PGP PUBLIC KEY BLOCK-----'
actual=$(debian_source_entries "$etc" bookworm)
if [ "$actual" != "$expected" ]; then
  echo "FAIL: the entries made:"
  printf '%s\n' "$actual"
  diff <(printf '%s\n' "$expected") <(printf '%s\n' "$actual") || true
  exit 1
fi
echo "ok: deb-src entries from the system's own"
# None at all: nothing, and the caller falls back to Debian's archive.
rm -rf "${etc:?}"/*
[ -z "$(debian_source_entries "$etc" bookworm)" ] && echo "ok: no entries, none made"
