#pragma once
#include "platform/shellapi.h"
