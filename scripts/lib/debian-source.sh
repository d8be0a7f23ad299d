# Sourced by the scripts that build a library from Debian's own sources.

source "$(dirname "${BASH_SOURCE[0]}")/as-root.sh"

# Makes sure apt can fetch source packages, through a deb-src entry of our
# own when the system has none.
need_debian_sources() {
  local entry=/etc/apt/sources.list.d/cfgview-src.sources
  apt-get source --print-uris "$1" >/dev/null 2>&1 && return
  echo "adding $entry" >&2
  as_root tee "$entry" >/dev/null <<'SOURCES'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES
  as_root apt-get update >&2
}

# The version apt would fetch, read from the name of its .dsc file.
source_version() {
  apt-get source --print-uris "$1" 2>/dev/null |
    sed -n "s/^'[^']*' $1_\([^ ]*\)\.dsc .*/\1/p" | head -n 1
}

# Unpacks a Debian source package into a new folder and prints its path.
unpack() {
  local into=$1 package=$2
  mkdir -p "$into"
  (cd "$into" && apt-get source -qq "$package") >&2
  echo "$into"/"$package"-*/
}
