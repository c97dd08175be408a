#!/usr/bin/env bash
# The installation step: creates the user's settings file with the values a fresh installation
# needs (keeping values that exist), lays out the application folder and registers the
# editor's databases.
set -euo pipefail
bin=${1:?usage: install-step.sh <application folder>}
if [ -x "$bin/tw4800-install" ]; then
  "$bin/tw4800-install" "$bin"
else
  echo "install-step: tw4800-install not built yet; nothing to install"
fi
# The factory configuration that the revert programs: TW4800/default.bin.
if [ -x "$bin/tw4800-factory-image" ]; then
  "$bin/tw4800-factory-image" "$bin"
else
  echo "install-step: tw4800-factory-image not built yet; no factory image"
fi
# The ODBC data sources, the sample databases and the gallery's starter pictures.
if [ -x "$bin/tw4800-install-db" ]; then
  "$bin/tw4800-install-db" "$bin"
fi
# Where everything went, one line each.
config_home=${XDG_CONFIG_HOME:-$HOME/.config}
settings=$(ls -d "$config_home/Delvian/TW4800 Setup"/*/Settings.ini 2>/dev/null | head -n 1 || true)
echo "install-step: settings: ${settings:-$config_home/Delvian/TW4800 Setup/<version>/Settings.ini (not written)}"
echo "install-step: data sources: ${ODBCINI:-$HOME/.odbc.ini} (TW4800DAT, LXA720DAT, TW4800_EDIT_GALLERY)"
echo "install-step: gallery: $bin/Gallery/Bitmaps"
