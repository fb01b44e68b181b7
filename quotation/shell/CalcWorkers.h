#pragma once
// What the program's "Compile Data" channel gets of the calculation
// workers: the formula calculation service (quotation/indicators) runs the
// block statistics as an indicator value run (one formula per column over
// the distinct instruments of the areas' blocks) and watches the formula
// alarms of the alarm manager's list (a `std::vector<indicators::AlarmItem*>`
// that the manager keeps until the alarms are stopped). Its reports reach
// the frame that started the run. Everything else of the host answers as if
// absent. Main thread only.
#include "quotation/shell/CompileData.h"

// The program's host (what the channel uses while no other is installed).
CompileDataHost& ProgramCompileDataHost();
