# Shared settings for the project's scripts: where the clone and the
# dependency cache live. Sourced, never run.
QUISTAL_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
QUISTAL_DEPS="${QUISTAL_DEPS:-${XDG_CACHE_HOME:-$HOME/.cache}/quistal-deps}"
QUISTAL_BUILD="${QUISTAL_BUILD:-$QUISTAL_ROOT/build}"
export QUISTAL_ROOT QUISTAL_DEPS QUISTAL_BUILD

log() { printf 'quistal: %s\n' "$*" >&2; }
