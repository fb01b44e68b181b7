/*
 * Builds five fixed messages byte by byte and appends them to the caller's list, leaving what is
 * already there. Each buffer is allocated zeroed at its full size, then filled at absolute
 * offsets, so gaps and the rest of a text field stay zero. PutText and PutCode never grow a
 * buffer, so its size and offsets must change together.
 */
#include "sim/quotesrv/loginfiles.h"

#include <cstring>
#include <string>

namespace quotesrv {

namespace {

constexpr int32_t BlockAnswerKey = 27190;
constexpr int32_t PluginStamp = 777;

void PutText(Bytes& b, size_t at, const std::string& text) { memcpy(b.data() + at, text.data(), text.size()); }

// A six-character code fills its field without an ending zero. Type and code take 8 bytes
// together, so the block's second code stands at 64, after the one at 56.
void PutCode(Bytes& b, size_t at, uint16_t type, const char* code) {
  PutU16(b, at, type);
  memcpy(b.data() + at + 2, code, strnlen(code, 6));
}

Bytes FileAnswer(const std::string& name, const std::string& data, int32_t stamp) {
  Bytes answer(284 + data.size(), 0);
  PutU16(answer, 0, 0x0708);
  PutI32(answer, 20, stamp);
  PutText(answer, 24, name);
  PutI32(answer, 280, static_cast<int32_t>(data.size()));
  PutText(answer, 284, data);
  return answer;
}

}  // namespace

void AppendLoginFiles(std::vector<Bytes>& answers) {
  // the block "自选一" of two instruments
  Bytes block(52 + 4 + 16, 0);
  PutU16(block, 0, 0x0408);
  PutI32(block, 4, BlockAnswerKey);
  PutText(block, 16, "自选一");
  PutI32(block, 48, 4 + 16);
  PutI32(block, 52, 888);
  PutCode(block, 56, 0x1101, "600000");
  PutCode(block, 64, 0x1201, "000001");
  answers.push_back(block);

  answers.push_back(FileAnswer("demo.fun", "MA5:MA(CLOSE,5);", 0));
  std::string plugin(600, '\0');
  for (size_t i = 0; i < plugin.size(); ++i) plugin[i] = static_cast<char>(i % 251);
  answers.push_back(FileAnswer("demo.dll", plugin, PluginStamp));

  const std::string settings =
      "[站点公共信息]\r\n当前版本号=2.5\r\n强制使用服务器配置=0\r\n[行情服务器-模拟]\r\n地址=127.0.0.1\r\n";
  Bytes push(280 + settings.size(), 0);
  PutU16(push, 0, 0x0405);
  PutText(push, 20, "Communication.ini");
  PutI32(push, 276, static_cast<int32_t>(settings.size()));
  PutText(push, 280, settings);
  answers.push_back(push);

  // one ex-rights event of 600000: 10 for 10 bonus shares and 0.5 dividend
  Bytes exRights(20 + 16 + 20 + 4 + 4, 0);
  PutU16(exRights, 0, 0x0803);
  // Counts the bytes after the 20-byte head: 16 for the share's head, 20 for its one item and 4
  // for each of the two end marks, 44 in all.
  PutI32(exRights, 16, 16 + 20 + 4 + 4);
  PutCode(exRights, 20, 0x1101, "600000");
  PutI32(exRights, 36, 20240105);
  const float values[] = {1.0f, 0.0f, 0.0f, 0.5f};
  memcpy(exRights.data() + 40, values, sizeof values);
  PutI32(exRights, 56, -1);
  PutI32(exRights, 60, -1);
  answers.push_back(exRights);
}

}  // namespace quotesrv
