// The delegate interface's anchor.
#include "sysVTU/Delegate.h"

IDelegate::~IDelegate() = default;
