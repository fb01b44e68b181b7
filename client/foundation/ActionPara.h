#pragma once
// A queued action of the worker and delayed-request threads: its kind, the
// pre-order it concerns and a map of string flags.
#include <functional>
#include <map>
#include <string>

struct ActionPara {
  int kind = 0;
  // Kind 2: the pre-order to send.
  int id = 0;
  std::map<std::string, std::string> flags;
  // A task of the worker thread (kind 4): work that blocks, such as a
  // transaction, handed over by a thread that must not wait for it.
  std::function<void()> task;

  // The flag's value, or an empty text when it is not set.
  std::string GetFlag(const std::string& key) const;
  // Sets the flag, inserting it when absent.
  void SetFlag(const std::string& key, const std::string& value);
};
