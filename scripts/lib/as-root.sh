# Sourced by the scripts that install or configure the system.

# as_root COMMAND...: runs COMMAND as root: directly when this is root (as in
# CI), otherwise through sudo.
as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}
