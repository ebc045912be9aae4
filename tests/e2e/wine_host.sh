#!/bin/sh
# Runs a command where Wine's 32-bit programs can start.
#   wine_host.sh COMMAND [ARGS...]
# Wine's 32-bit loader is a 32-bit Linux program. Where the kernel runs such programs, the command
# runs as it is. Where it refuses them (a kernel without 32-bit emulation), the command runs in a
# user and mount namespace of its own whose private binfmt_misc hands 32-bit programs to
# qemu-i386; nothing outside the namespace changes. E2E_WINE_VIA_QEMU=1 takes that way always.
#
# Under qemu-i386, Wine works only thus:
# - QEMU 9 or later: earlier ones mishandle the address-space reservations of Wine's loader and
#   take minutes for each Wine process;
# - the 64-bit wineserver (Debian's wine64): a server under qemu cannot ptrace its clients, so
#   every read of another process's memory fails (debug events, EnumProcessModules);
# - guest addresses equal to host addresses (QEMU_GUEST_BASE=0), so that the server finds a
#   client's memory at the address the client gives.
set -eu

export QEMU_GUEST_BASE=0
if [ -x /usr/lib/wine/wineserver64 ]; then
  export WINESERVER=/usr/lib/wine/wineserver64
fi

if [ "${1:-}" = "--inside" ]; then
  shift
  qemu=$1
  shift
  mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc
  magic='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
  mask='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'
  printf ':wine-i386:M::%s:%s:%s:F' "$magic" "$mask" "$qemu" >/proc/sys/fs/binfmt_misc/register
  exec "$@"
fi

if [ "${E2E_WINE_VIA_QEMU:-0}" != 1 ] && /usr/lib/wine/wine --version >/dev/null 2>&1; then
  exec "$@"
fi
qemu=$(command -v qemu-i386 || true)
if [ -z "$qemu" ] || [ -z "${WINESERVER:-}" ]; then
  echo "wine_host.sh: this kernel runs no 32-bit programs, and qemu-i386 or the 64-bit wineserver" \
       "is missing (scripts/install-deps.sh installs them)" >&2
  exit 1
fi
exec unshare --user --map-root-user --mount sh "$0" --inside "$qemu" "$@"
