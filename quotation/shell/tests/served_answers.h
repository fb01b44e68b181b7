#pragma once
// What the simulated quote server answers a client of the test's own, to
// compare with what the running program shows.
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "../../../tradeapi/tests/peers.h"

namespace servedanswers {

inline int32_t I32(const std::string& bytes, size_t at) {
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<size_t>(i)]);
  return static_cast<int32_t>(value);
}

inline std::string Frame(const std::string& payload) {
  std::string frame = "2010";
  for (int i = 0; i < 4; ++i) frame += static_cast<char>(payload.size() >> (8 * i) & 0xFF);
  return frame + payload;
}

// The payload of the next frame the server sends; empty when none came.
inline std::string NextFrame(int fd) {
  const std::string head = testsupport::RecvFd(fd, 8, 5000);
  if (head.size() != 8 || head.compare(0, 4, "2010") != 0) return std::string();
  return testsupport::RecvFd(fd, static_cast<size_t>(I32(head, 4)), 5000);
}

// The server's answers of the types for the instrument; an empty answer for
// a type it did not answer.
inline std::vector<std::string> Ask(int port, const std::vector<uint16_t>& types, uint16_t codeType, const char* code) {
  std::vector<std::string> answers(types.size());
  const int fd = testsupport::ConnectLoopback(port);
  if (fd < 0) return answers;
  std::string login(48, '\0');
  login[1] = 0x0A;
  memcpy(&login[16], "guest", 5);
  if (testsupport::SendAllFd(fd, Frame(login)) && !NextFrame(fd).empty())
    for (size_t k = 0; k < types.size(); ++k) {
      std::string ask(20, '\0');
      ask[0] = static_cast<char>(types[k] & 0xFF), ask[1] = static_cast<char>(types[k] >> 8);
      ask[8] = static_cast<char>(codeType & 0xFF), ask[9] = static_cast<char>(codeType >> 8);
      memcpy(&ask[10], code, strlen(code));
      if (!testsupport::SendAllFd(fd, Frame(ask))) break;
      for (std::string answer = NextFrame(fd); !answer.empty(); answer = NextFrame(fd))
        if (answer.size() >= 2 && (static_cast<unsigned char>(answer[0]) | answer[1] << 8) == types[k]) {
          answers[k] = answer;
          break;
        }
    }
  ::close(fd);
  return answers;
}

// The rest of the first line of the output after `head`; empty without one.
inline std::string LineAfter(const std::string& out, const std::string& head) {
  const size_t at = out.find(head);
  if (at == std::string::npos) return std::string();
  return out.substr(at + head.size(), out.find('\n', at) - at - head.size());
}

}  // namespace servedanswers
