# Sourced by the scripts that make or check the Windows installer.

# make_msi STAGE VERSION OUTPUT: builds the installer of the files in STAGE
# (the zip's folder) as VERSION, from cmake/windows/cfgview.wxs. Run from the
# project's root: wixl takes the paths it is given relative to the current
# folder, and refuses absolute ones.
make_msi() {
  local stage version=$2 output=$3
  stage=$(realpath --relative-to=. "$1")
  wixl -a x64 -D Version="$version" -D Stage="$stage" -D Icon=ui/cfgview.ico \
    -o "$output" cmake/windows/cfgview.wxs
}
