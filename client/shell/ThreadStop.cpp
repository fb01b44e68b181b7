#include "client/shell/ThreadStop.h"

#include "client/foundation/AppContext.h"

bool StopClientThreads(unsigned) {
  CAppContext::Instance().StopThreads();
  return true;
}
