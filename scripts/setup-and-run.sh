#!/usr/bin/env bash
# The main job: installs what is missing, builds, runs the installation step and starts the suite.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
"$top/scripts/build.sh" release
"$top/scripts/install-step.sh" "$top/build/release/bin"
exec "$top/scripts/main-job.sh" "$top/build/release/bin" "$@"
