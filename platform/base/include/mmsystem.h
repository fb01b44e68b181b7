#pragma once
#include "platform/winbase.h"
