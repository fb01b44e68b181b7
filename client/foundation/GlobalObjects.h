#pragma once
// The process-wide objects of the trading client, in the order in which the
// program constructs them before its entry point runs; they are destroyed in
// the reverse order after it returns. Each object is reached through its own
// accessor and exists once: constructing it here only makes it exist early
// and in this order. Objects whose class lives in a later library of the
// client get their constructor from that library (SetGlobalObjectConstructor)
// before the program constructs the objects; slots without a constructor are
// objects whose subsystem is not part of this build.
//
// The program constructs them from a static object of its own module:
//     static const CGlobalObjectsInit g_globalObjects;
// The private window messages are registered later, at the application's
// start (RegisteredMsgs::RegisterAll), because the window layer's own tables
// are static objects of another module.
#include <string>
#include <vector>

struct GlobalObjectSlot {
  int number;  // 1-based position in the construction order
  const char* name;
  void (*construct)();  // null: not part of this build
};

// The 41 slots in construction order.
const GlobalObjectSlot* GlobalObjectSlots(int* count);
// Gives a slot its constructor; false for a name that is no slot.
bool SetGlobalObjectConstructor(const char* name, void (*construct)());
// Constructs, in slot order, every object that has a constructor and returns
// their names in that order.
std::vector<std::string> ConstructGlobalObjects();

struct CGlobalObjectsInit {
  CGlobalObjectsInit() { ConstructGlobalObjects(); }
};
