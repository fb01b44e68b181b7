#pragma once
// State of the layer that belongs to the whole process. The layer is a
// static library, so the program and each shared library it loads carry a
// copy of its code; they all find one SharedState, so that handles, the last
// error, thread ids, ids of the id table and global memory mean the same to
// every copy, as they do on Windows.
#include <pthread.h>
#include <sys/types.h>
#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>
#include "platform/wintypes.h"

namespace platform {

struct KObject;
struct IdSlots;

struct SharedState {
  SharedState();
  pthread_key_t lastErrorKey;
  pthread_key_t threadIdKey;
  pthread_key_t wsaErrorKey;
  std::atomic<DWORD> nextThreadId{1000};
  // Handles.
  std::mutex liveLock;
  std::unordered_set<KObject*> live;
  std::mutex waitLock;  // guards every waitable object's state
  std::mutex nameLock;
  std::map<std::string, KObject*> names;
  // Opens of files, for share modes: key (device, inode) -> record.
  std::mutex shareLock;
  std::multimap<std::pair<dev_t, ino_t>, void*> opens;
  // The 32-bit id table (idtable.cpp): the slots are read without the lock;
  // ids, slots and tables change under it. Tables outgrown stay, as a
  // reader may still be looking into one.
  std::mutex idLock;
  uint32_t nextId = 1;
  std::atomic<IdSlots*> idSlots{nullptr};
  std::vector<IdSlots*> outgrownIdSlots;
  size_t liveIds = 0;
  std::unordered_map<void*, uint32_t> byPtr;
  // Moveable global memory: handle -> block.
  std::mutex memLock;
  std::unordered_map<void*, void*> moveables;
  // One read-modify-write of profile files, the registry, the environment.
  std::mutex profileLock;
  std::mutex regLock;
  std::mutex envLock;
  // Registered names (window messages, clipboard formats): index i is the
  // number 0xC000 + i.
  std::mutex atomLock;
  std::vector<std::string> atoms;
};

SharedState& Shared();

// The environment variable through which the copies find the state; it is
// kept out of the environment of started programs.
extern const char kSharedStateVariable[];

}  // namespace platform
