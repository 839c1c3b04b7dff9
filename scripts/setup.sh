#!/usr/bin/env bash
# Installs every Debian package the build and the tests need. Safe to run again:
# apt-get update runs only when a package is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config
  qt6-base-dev qt6-serialport-dev
  libexpat1-dev libpugixml-dev libsqlite3-dev
  # the spreadsheet reader of the database layer, and the writer of its test files
  libfreexl-dev python3-xlwt
  unixodbc-dev libsqliteodbc
  libcurl4-openssl-dev libespeak-ng-dev libsoxr-dev
  nlohmann-json3-dev libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth socat python3-aiosmtpd msmtp sox
  # an FTP server on the loopback: the voicemail upload's tests
  python3-pyftpdlib
  # the voicemail upload script (dist/system/vm/vm_ftp.vbs) runs curl
  curl
  # a real database server and its ODBC driver: the outside dial-out queue's
  # tests start a PostgreSQL server in a temporary folder
  postgresql odbc-postgresql
  # the test certificates of the mail tests (STARTTLS with a CA file)
  openssl
  # the format check of .ci/run (scripts/format.sh), the style of clang-format 14
  clang-format
  # clang with its runtime (libFuzzer, ASan, UBSan): the fuzz build, scripts/fuzz.sh
  clang libclang-rt-14-dev
  # lld: links the test programs in about two thirds of gold's CPU time
  lld
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all packages present"
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update
$SUDO apt-get install -y --no-install-recommends "${missing[@]}"
