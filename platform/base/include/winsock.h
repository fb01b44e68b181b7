#pragma once
#include "platform/winsock.h"
