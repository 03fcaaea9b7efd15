// File: Quarto/QKernel/QKRTestHooks.h
//
// For the kit's test harness only: the kit's process-wide state lives for
// the whole run in the program, while a test binary starts many kits in one
// process. The program never calls this.
#pragma once

class QKRTestHooks {
 public:
  // Forgets every process-wide kit object (heap roles, consoles, threads,
  // tasks, mounted archives, the ARAM manager, start-up flags) without
  // running destructors: the test arena they lived in is discarded.
  static void resetProcessState();
};
