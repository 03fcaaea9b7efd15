// File: gfx/cache/seed_vfs.h
//
// An SQLite VFS that serves read-only access to database files through
// SDL's I/O streams, for the pipeline cache's shipped seed file. It opens
// only read-only, refuses every write, delete and truncate, reports the
// files as immutable (no journal, no locks) and passes randomness, sleep
// and time to the default VFS. Register it once per process; any thread.
#pragma once

namespace vesper::gfx::pipeline_cache {

inline constexpr const char* kSeedVfsName = "vesper_pipeline_cache_sdl_vfs";

// Registers the VFS under kSeedVfsName (not as the default) on the first
// call; true when it is registered.
bool register_seed_vfs();

}  // namespace vesper::gfx::pipeline_cache
