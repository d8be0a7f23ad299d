#!/usr/bin/env bash
# Checks the Windows executable as the system will load it: every DLL it
# imports is one that Windows itself has (Qt and the C++ runtime are inside),
# and it carries its application manifest (resource 1 of type RT_MANIFEST)
# with what the program expects of Windows.
#
#   WindowsExecutable.sh cfgview.exe
set -euo pipefail
exe=$1
status=0
fail() {
  echo "FAIL: $*"
  status=1
}

imports=$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^\tDLL Name: //p')
echo "imports:" $imports
[ -n "$imports" ] || fail "no import table read"
for dll in $imports; do
  case ${dll,,} in
    kernel32.dll | user32.dll | gdi32.dll | shell32.dll | ole32.dll | oleaut32.dll | advapi32.dll | \
      comdlg32.dll | winspool.drv | imm32.dll | winmm.dll | ws2_32.dll | uxtheme.dll | dwmapi.dll | \
      version.dll | netapi32.dll | userenv.dll | shlwapi.dll | setupapi.dll | mpr.dll | \
      msvcrt.dll | authz.dll | d3d9.dll | dxgi.dll | d3d11.dll | dwrite.dll | d2d1.dll | \
      wtsapi32.dll | comctl32.dll | api-ms-win-*.dll | bcrypt.dll | crypt32.dll | secur32.dll | \
      ntdll.dll | rpcrt4.dll | shcore.dll) ;;
    *) fail "$exe needs $dll, which Windows does not have" ;;
  esac
done

manifest=$(wrestool -x --raw -t 24 -n 1 "$exe")
for expected in '{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}' '>PerMonitorV2</dpiAwareness>' \
  'name="Microsoft.Windows.Common-Controls" version="6.0.0.0"'; do
  grep -qF "$expected" <<<"$manifest" || fail "the manifest lacks $expected"
done
! grep -q activeCodePage <<<"$manifest" || fail "the manifest changes the ANSI code page"
[ $status -eq 0 ] &&
  echo "ok: Windows' own DLLs only; manifest for Windows 10 and 11, per-monitor DPI (v2), common controls 6, the system's code page"
exit $status
