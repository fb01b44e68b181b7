#pragma once
// Name lookups of the cached server tables: the code tables, the cities and
// the variety tables (delivery varieties and ETF varieties).
#include "client/business/CityInfoMgr.h"
#include "client/business/CodeTableMgr.h"
#include "client/business/VarietyTables.h"
