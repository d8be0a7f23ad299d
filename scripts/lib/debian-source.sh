# Sourced by the scripts that build a library from Debian's own sources.

source "$(dirname "${BASH_SOURCE[0]}")/as-root.sh"

# debian_source_entries ETC CODENAME: prints, as one deb822 file, a deb-src
# entry for each of the system's own Debian entries under ETC (/etc/apt): the
# deb lines of sources.list and sources.list.d/*.list and the deb stanzas of
# sources.list.d/*.sources, with their URIs, their suites of that release and
# their keys, so that a machine with its own mirror fetches sources from it.
# Third-party archives (no suite of the release, or no main component) and
# disabled entries are left out, and so are the entries this file wrote.
debian_source_entries() {
  local etc=$1 codename=$2 files=()
  [ -f "$etc/sources.list" ] && files+=("$etc/sources.list")
  for file in "$etc"/sources.list.d/*.list "$etc"/sources.list.d/*.sources; do
    [ -f "$file" ] && [ "${file##*/}" != cfgview-src.sources ] && files+=("$file")
  done
  [ ${#files[@]} -gt 0 ] || return 0
  awk -v codename="$codename" '
    function ours(suite) { return suite == codename || index(suite, codename "-") == 1 }
    function has_main(list,   n, i, words) {
      n = split(list, words, /[[:space:]]+/)
      for (i = 1; i <= n; i++) if (words[i] == "main") return 1
      return 0
    }
    function emit(uris, suites, components, signed,   n, i, words, kept) {
      n = split(suites, words, /[[:space:]]+/)
      kept = ""
      for (i = 1; i <= n; i++) if (words[i] != "" && ours(words[i])) kept = kept (kept == "" ? "" : " ") words[i]
      if (kept == "" || uris == "" || !has_main(components)) return
      printf "Types: deb-src\nURIs: %s\nSuites: %s\nComponents: %s\n", uris, kept, components
      if (signed != "") printf "Signed-By:%s%s\n", (substr(signed, 1, 1) == "\n" ? "" : " "), signed
      printf "\n"
    }
    function flush() {
      if (deb && !disabled) emit(uris, suites, components, signed)
      deb = disabled = 0; uris = suites = components = signed = ""; field = ""
    }
    FNR == 1 { flush(); stanzas = FILENAME ~ /\.sources$/ }
    # One-line entries: deb [options] URI SUITE COMPONENT...
    !stanzas {
      line = $0
      sub(/#.*/, "", line)
      sub(/[[:space:]]+$/, "", line)
      if (line !~ /^[[:space:]]*deb[[:space:]]/) next
      sub(/^[[:space:]]*deb[[:space:]]+/, "", line)
      signed = ""
      if (line ~ /^\[/) {
        options = substr(line, 2, index(line, "]") - 2)
        line = substr(line, index(line, "]") + 1)
        if (match(options, /signed-by=[^[:space:]]+/))
          signed = substr(options, RSTART + 10, RLENGTH - 10)
      }
      sub(/^[[:space:]]+/, "", line)
      n = split(line, words, /[[:space:]]+/)
      components = ""
      for (i = 3; i <= n; i++) components = components (components == "" ? "" : " ") words[i]
      emit(words[1], words[2], components, signed)
      next
    }
    # deb822 stanzas, a blank line between them; a field may go on over
    # lines that start with a space (a key written inline).
    /^[[:space:]]*$/ { flush(); next }
    /^#/ { next }
    /^[[:space:]]/ { if (field == "signed-by") signed = signed "\n" $0; next }
    {
      name = tolower(substr($0, 1, index($0, ":") - 1))
      value = substr($0, index($0, ":") + 1)
      sub(/^[[:space:]]+/, "", value); sub(/[[:space:]]+$/, "", value)
      field = name
      if (name == "types") { n = split(value, words, /[[:space:]]+/); for (i = 1; i <= n; i++) if (words[i] == "deb") deb = 1 }
      else if (name == "uris") uris = value
      else if (name == "suites") suites = value
      else if (name == "components") components = value
      else if (name == "signed-by") signed = value
      else if (name == "enabled" && tolower(value) == "no") disabled = 1
    }
    END { flush() }
  ' "${files[@]}"
}

# Makes sure apt can fetch source packages, through deb-src entries of our
# own, made from the system's, when the system has none; Debian's own
# archive where it names none either.
need_debian_sources() {
  local entry=/etc/apt/sources.list.d/cfgview-src.sources entries codename
  apt-get source --print-uris "$1" >/dev/null 2>&1 && return
  codename=$(. /etc/os-release 2>/dev/null && echo "${VERSION_CODENAME:-}")
  entries=$(debian_source_entries /etc/apt "${codename:-bookworm}")
  if [ -z "$entries" ]; then
    entries='Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg'
  fi
  echo "adding $entry" >&2
  printf '%s\n' "$entries" | as_root tee "$entry" >/dev/null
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
