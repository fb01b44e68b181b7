// The outside anchor of the request encoder: a FIX message of the same
// fields written out by QuickFIX (whose headers need C++14).
#include "client/messages/bench/quickfix_anchor.h"

#include <quickfix/Message.h>

struct QuickFixAnchor::Message {
  FIX::Message message;
  std::string text;
};

QuickFixAnchor::QuickFixAnchor(const std::vector<std::string>& values) : m_message(new Message) {
  m_message->message.getHeader().setField(8, "FIX.4.2");
  m_message->message.getHeader().setField(35, "D");
  for (size_t i = 0; i < values.size(); ++i) m_message->message.setField(1000 + static_cast<int>(i), values[i]);
}

QuickFixAnchor::~QuickFixAnchor() { delete m_message; }

const std::string& QuickFixAnchor::Write() { return m_message->message.toString(m_message->text); }
