/*
 * Carries progress records and the closing log to a window as heap objects whose address travels
 * in a posted message. A successful post hands the record to the receiver, which must take it
 * exactly once.
 */
#include "quotation/datalink/InstallProgress.h"

#include "quotation/foundation/config/RegisteredMessages.h"

namespace install {

ProgressChannel::ProgressChannel(HWND window, std::atomic<int>* goOn) : window_(window), goOn_(goOn) {}

void ProgressChannel::SetGoOn(int value) const {
  if (goOn_) goOn_->store(value);
}

void ProgressChannel::Progress(int32_t state, int32_t total, int32_t done, const char* text) const {
  if (!window_ && !observer_) return;
  auto* record = new DataInstallProgress;
  record->state = state;
  record->total = total;
  record->done = done;
  record->text = text ? text : "";
  // The observer goes first, because the window's thread may free the record as soon as it is
  // posted.
  if (observer_) observer_(*record);
  if (!PostMessage(window_, RegisteredMessage(MessageId::DownloadData), ProgressStep, reinterpret_cast<LPARAM>(record)))
    delete record;
}

void ProgressChannel::Log(const CString& text) const {
  if (!window_) return;
  auto* record = new DataInstallLog;
  record->text = text;
  if (!PostMessage(window_, RegisteredMessage(MessageId::DownloadData), LogStep, reinterpret_cast<LPARAM>(record)))
    delete record;
}

std::unique_ptr<DataInstallProgress> TakeProgress(LPARAM lParam) {
  return std::unique_ptr<DataInstallProgress>(reinterpret_cast<DataInstallProgress*>(lParam));
}

// Only for a message with LogStep; the cast cannot detect a wrong record type.
std::unique_ptr<DataInstallLog> TakeLog(LPARAM lParam) {
  return std::unique_ptr<DataInstallLog>(reinterpret_cast<DataInstallLog*>(lParam));
}

}  // namespace install
