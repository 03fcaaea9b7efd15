# Shared settings for the project's scripts: where the clone and the
# dependency cache live. Sourced, never run.
QUISTAL_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
QUISTAL_DEPS="${QUISTAL_DEPS:-${XDG_CACHE_HOME:-$HOME/.cache}/quistal-deps}"
QUISTAL_BUILD="${QUISTAL_BUILD:-$QUISTAL_ROOT/build}"
export QUISTAL_ROOT QUISTAL_DEPS QUISTAL_BUILD
# The compiler cache keys its entries on paths relative to the clone, so a
# second clone of the same code (another folder, a CI checkout) finds the
# objects the first one built (with debug info, only where the cache's
# hash_dir is off).
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$QUISTAL_ROOT}"

log() { printf 'quistal: %s\n' "$*" >&2; }
