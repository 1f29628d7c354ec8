#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the demo need, when
# any of them is missing. Safe to run again.
set -euo pipefail

packages=(
  cmake make g++ pkg-config
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  qtbase5-dev libtbb-dev
  libpng-dev libjpeg-dev libtiff-dev
  libnoise-dev libstb-dev libglm-dev libopenmesh-dev
  libgl-dev libegl-dev libegl-mesa0 libgl1-mesa-dri
  fonts-dejavu-core fonts-dejavu-extra
  # The host asks the X server before Qt does (libxcb). The desktop tests:
  # a virtual X server (xvfb-run needs xauth), X input sent from the tests
  # (XTest), a small window manager.
  libxcb1-dev xvfb xauth libx11-dev libxtst-dev openbox
  # The clang check of the tests (hevra.clang.<n>) and the fuzz build:
  # clang, and its runtimes (libFuzzer, the sanitizers).
  clang libclang-rt-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
