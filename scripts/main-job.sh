#!/usr/bin/env bash
# Starts the editor when it is built; until then says what was built.
set -euo pipefail
bin=${1:?usage: main-job.sh <application folder>}
shift
if [ -x "$bin/TW4800Setup" ]; then
  exec "$bin/TW4800Setup" "$@"
fi
echo "The editor is not built yet. Built deliverables in $bin:"
ls -1 "$bin" | grep -E '^(lib.*\.so|emulator|tw4800-)' || true
