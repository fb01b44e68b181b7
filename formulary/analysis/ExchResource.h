#pragma once
// Resource ids of the trade-system evaluation (res/exch.rc).

// The images of the result lists (16 pixels, white transparent: a loss or
// a close, a profit or a buy).
#define IDB_EXCH_IMAGES 7121
