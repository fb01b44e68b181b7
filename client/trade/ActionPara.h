#pragma once
// A queued action of the worker and delayed-request threads: its kind, the
// pre-order it concerns and a map of string flags.
#include <map>
#include <string>

struct ActionPara {
    int kind = 0;
    // Kind 2: the pre-order to send.
    int id = 0;
    std::map<std::string, std::string> flags;

    // The flag's value, or an empty text when it is not set.
    std::string GetFlag(const std::string& key) const;
    // Sets the flag, inserting it when absent.
    void SetFlag(const std::string& key, const std::string& value);
};
