/*
 * Keeps a list of store objects that callers address by 32-bit session ids, and runs store
 * commands under the store files lock. Open adds a CQVDisk to the list; the other session calls
 * reach it again through Find. The text of a failure stays in lastError_ for GetLastError until
 * another call replaces it.
 */
#include "quotation/datalink/StoreLink.h"

#include "quotation/datalink/StoreLock.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/idtable.h"

namespace {
const char* const OutOfMemoryText = "内存不足";
const char* const BadHandleText = "非法的通讯句柄";
const char* const GeneralErrorText = "一般性错误";
const char* const NotSupportedText = "本版本不支持此功能";

CQVDiskCommunication* g_link = nullptr;
}  // namespace

CQVDiskCommunication::~CQVDiskCommunication() {
  for (CQVDisk* disk : sessions_) delete disk;
}

// Open uses the same id table for windows and handle slots, so a resolved pointer counts as a
// session once it is found in the list. Session 0 gives null.
CQVDisk* CQVDiskCommunication::Find(uint32_t session) const {
  void* object = session ? platform::Resolve(session) : nullptr;
  auto found = std::find(sessions_.begin(), sessions_.end(), static_cast<CQVDisk*>(object));
  return object && found != sessions_.end() ? *found : nullptr;
}

int CQVDiskCommunication::Open(siteconfig::ConnectInfo* record) {
  lastError_.clear();
  if (!record) return 0;
  auto* slot = static_cast<uint32_t*>(platform::Resolve(record->handleSlot));
  // Zeroed before anything can fail, so a failed open leaves no old handle in the slot.
  if (slot) *slot = 0;
  static const UINT message = RegisterWindowMessage("QEL Comm Data");
  CQVDisk* disk = new (std::nothrow) CQVDisk(static_cast<HWND>(platform::Resolve(record->window)), message);
  if (!disk) {
    lastError_ = OutOfMemoryText;
    return 0;
  }
  sessions_.push_back(disk);
  if (slot) *slot = disk->Session();
  return 1;
}

int CQVDiskCommunication::IsValid(uint32_t session) {
  lastError_.clear();
  if (Find(session)) return 1;
  lastError_ = BadHandleText;
  return 0;
}

int CQVDiskCommunication::Close(uint32_t session) {
  // Release returns nothing and ignores an unknown session, so a bad handle has to be reported
  // here.
  if (!Find(session)) {
    lastError_ = BadHandleText;
    return 0;
  }
  lastError_.clear();
  Release(session);
  return 1;
}

int CQVDiskCommunication::Send(uint32_t session, const quotepackets::StoreCommand* command, int /*size*/) {
  lastError_.clear();
  CQVDisk* disk = Find(session);
  if (!disk) {
    lastError_ = BadHandleText;
    return 0;
  }
  if (!command) {
    lastError_ = GeneralErrorText;
    return 0;
  }
  // an install on a worker thread writes the same files
  std::lock_guard<std::recursive_mutex> hold(store::StoreFilesLock());
  if (command->command == quotepackets::StoreSaveAnswer) {
    disk->OnLinkSave(*command);
    lastError_ = GeneralErrorText;
    return 0;
  }
  if (command->command == StoreNoOperation) {
    lastError_ = GeneralErrorText;
    return 0;
  }
  // StoreAnswerRequest takes this choice from its option field; other commands that get here use
  // 1.
  const int answerAlways = command->command == quotepackets::StoreAnswerRequest ? command->option : 1;
  const int result = disk->AnswerRequest(platform::Resolve(command->packet), command->length, answerAlways);
  if (result) return result;
  lastError_ = GeneralErrorText;
  return 0;
}

int CQVDiskCommunication::SendFile(uint32_t, int) {
  lastError_ = NotSupportedText;
  return 0;
}

int CQVDiskCommunication::GetLastError(char* buffer, int size) {
  if (lastError_.empty()) return 0;
  if (buffer && size > 0) {
    // One byte is kept for the terminator: with size 5, at most 4 bytes of text are copied.
    const size_t copied = std::min(lastError_.size(), static_cast<size_t>(size - 1));
    memcpy(buffer, lastError_.data(), copied);
    buffer[copied] = 0;
  }
  return 1;
}

void CQVDiskCommunication::Release(uint32_t session) {
  CQVDisk* disk = Find(session);
  if (!disk) return;
  // Leaves the list before the delete, so Find cannot match a freed pointer.
  sessions_.erase(std::find(sessions_.begin(), sessions_.end(), disk));
  delete disk;
}

CQVDiskCommunication* GetDiskCommunication() {
  if (!g_link) g_link = new CQVDiskCommunication;
  return g_link;
}

void DeleteDiskCommunication() {
  delete g_link;
  // Cleared so that a later GetDiskCommunication makes a new link.
  g_link = nullptr;
}
