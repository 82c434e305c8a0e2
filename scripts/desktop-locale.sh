#!/usr/bin/env bash
# Makes the desktop language $1 (such as de_DE) in UTF-8 available to the
# C library, compiling it from the sources of package 'locales' when this
# machine lacks it (a fresh Debian machine has only C and C.UTF-8).
set -euo pipefail
language=$1
normalised=$(echo "$language.utf8" | tr 'A-Z' 'a-z')
if locale -a 2>/dev/null | tr 'A-Z' 'a-z' | grep -qx "$normalised"; then exit 0; fi
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
$SUDO localedef -i "$language" -f UTF-8 "$language.UTF-8"
