// File: sysCommonU/SysPanic.h
//
// The game's fatal-error path. Every fatal report of the common library
// (streams, nodes, parameter blocks, tables) goes through Sys::panic, which
// normally hands the message to the kit's panic and never returns: the game
// stops there.
//
// A test or a fuzz target may install a hook instead. The hook gets the
// formatted message and may return; the code after every Sys::panic call
// then leaves its object in a safe state (a stream stops moving bytes and
// reads zeros, a table stays within its buffer), so malformed input is
// refused without touching memory it does not own. The hook is process-wide
// and meant for single-threaded test code only.
#pragma once

namespace Sys {

// Receives the source file, the line and the formatted message (at most
// 255 characters, like the kit's panic).
using PanicHook = void (*)(const char* file, int line, const char* message);

// Formats the message and reports it: through the hook when one is
// installed (and then returns), otherwise through the kit's panic, which
// prints "PANIC: <message> in "<file>" on line <line>" and stops the game.
void panic(const char* file, int line, const char* format, ...) __attribute__((format(printf, 3, 4)));

// Installs a hook (null restores the kit's panic) and returns the previous.
PanicHook setPanicHook(PanicHook hook);

}  // namespace Sys
