#!/usr/bin/env bash
# Starts the editor (arguments: a configuration file to open); without it says what was built.
set -euo pipefail
bin=${1:?usage: main-job.sh <application folder>}
shift
if [ -x "$bin/TW4800Setup" ]; then
  exec "$bin/TW4800Setup" "$@"
fi
echo "The editor was not built. Built deliverables in $bin:"
(cd "$bin" && ls -1d lib*.so tw4800-* TW4800/emulator 2>/dev/null) || true
