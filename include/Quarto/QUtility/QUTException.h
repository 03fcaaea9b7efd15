// File: Quarto/QUtility/QUTException.h
//
// The kit's panic path, in the form the kernel needs: the panic line on the
// report printer, then the end of the program. (The exception screen that
// the panic can show instead is not part of this form.)
#pragma once

class QUTException {
 public:
  // Prints "PANIC: <message> in "<file>" on line <line>" (the message
  // formatted from `format`) through the console's report printer, then
  // aborts. Never returns.
  [[noreturn]] static void panic(const char* file, int line, const char* format, ...)
      __attribute__((format(printf, 3, 4)));
};
