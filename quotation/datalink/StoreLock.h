#pragma once
// The lock of the local store's files. The main thread's store session
// (the link's saves and answers) and an install running on a worker
// thread both take it around each use of the store's files, so an install
// never writes a history file while the main thread saves or reads it.
// Recursive: a view that asks the store again while an answer is being
// delivered holds it already.
#include <mutex>

namespace store {

std::recursive_mutex& StoreFilesLock();

}  // namespace store
