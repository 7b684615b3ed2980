#!/usr/bin/env bash
# Builds zdmain and quendrel for release and installs them under PREFIX (default ~/.local):
# the programs in PREFIX/bin, the manual, a desktop entry for each and the icon.
#   scripts/install.sh [PREFIX]      JOBS=n limits the build's parallel jobs.
set -euo pipefail
cd "$(dirname "$0")/.."

PREFIX=${1:-$HOME/.local}
scripts/install-deps.sh

BUILD_DIR=${BUILD_DIR:-build-run}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$BUILD_DIR" -j"${JOBS:-$(nproc)}" --target zdmain quendrel
cmake --install "$BUILD_DIR" --prefix "$PREFIX"
# Menus pick the new entries up at once where the desktop keeps a cache of them.
if command -v update-desktop-database >/dev/null; then
  update-desktop-database -q "$PREFIX/share/applications" || true
fi
echo "Installed: $PREFIX/bin/zdmain and $PREFIX/bin/quendrel"
