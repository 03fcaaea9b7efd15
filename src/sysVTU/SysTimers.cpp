// The profiling timer table and its frame counter.
#include "sysVTU/SysTimers.h"

#include "sysCommonU/SysPanic.h"

SysTimers::SysTimers() : CNode("sysTimers") { mTimers = new TimerInf[kTimerCount]; }

SysTimers::~SysTimers() {
  Sys::panic("src\\sysVTU\\sysTimers", __LINE__,
             "有りえないー　有りえない― ザマシメック！！\n");
}
