#include "sim/quotesrv/infoanswers.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

#include "sim/quotesrv/stockanswers.h"

namespace quotesrv {

namespace {

// Request and answer offsets of the information packets.
constexpr size_t InfoAskStart = 24, InfoAskEnd = 28, InfoAskKey = 36, InfoAskTitle = 164, InfoAskPath = 228,
                 InfoAskLength = 420;
constexpr size_t InfoStateAt = 16, InfoKeyAt = 32, InfoTitleAt = 160, InfoPathAt = 224, InfoCountAt = 416,
                 InfoDataAt = 420;
constexpr size_t InfoKeySize = 128, InfoTitleSize = 64, InfoPathSize = 192;
// The key format of the market reports' index, which the server never answers.
const char* const ReportIndexFormat = "%s报表资讯路径";

std::string InfoTextAt(const Bytes& b, size_t at, size_t n) {
  if (at >= b.size()) return std::string();
  n = std::min(n, b.size() - at);
  const char* p = reinterpret_cast<const char*>(b.data() + at);
  return std::string(p, strnlen(p, n));
}

void PutInfoText(Bytes& b, size_t at, const std::string& text, size_t size) {
  memcpy(b.data() + at, text.data(), std::min(text.size(), size - 1));
}

std::string TrimmedPart(const std::string& s) {
  const size_t first = s.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return std::string();
  return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

bool IsGbkLead(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

struct InfoTexts {
  std::vector<InfoItem> items;
  std::string file;
};

// An instrument's three items, dated today at their times, and the file
// holding their texts one after the other.
InfoTexts InfoTextsOf(const Instrument& in) {
  const std::string who = in.name + "(" + in.code + ")";
  const bool share = !FinanceValuesOf(in).empty();
  struct InfoEntry {
    const char* heading;
    int32_t time;
    std::string body;
  } entries[] = {
      {"基本资料", 91500,
       "【基本资料】\r\n名称：" + in.name + "\r\n代码：" + in.code + "\r\n" +
           (share ? std::string("品种：上证A股\r\n主营：银行、证券及相关金融服务。\r\n")
                  : std::string("品种：黄金现货合约\r\n交易时间：9:30-11:30，13:00-15:00。\r\n"))},
      {"最新公告", 103000, "【最新公告】\r\n" + who + "今日交易正常进行，无停牌安排。\r\n"},
      {"盘中提示", 134500, "【盘中提示】\r\n" + who + "午后成交较上午活跃，请注意价格波动风险。\r\n"},
  };
  InfoTexts t;
  const std::string fileName = in.code + ".txt";
  for (const InfoEntry& p : entries) {
    InfoItem item;
    item.title = in.name + p.heading;
    item.time = p.time;
    item.file = fileName;
    t.items.push_back(item);
  }
  std::string text;
  for (size_t k = 0; k < t.items.size(); ++k) {
    t.items[k].start = static_cast<int32_t>(text.size());
    t.items[k].length = static_cast<int32_t>(entries[k].body.size());
    text += entries[k].body;
  }
  t.file = text;
  return t;
}

// The 256-byte index record of an item: the group (1, one group of the
// day's items) at 3, the time hhmmss at 7, the title at 11, the file at
// 75, the item's start and length at 155 and 159.
void PutInfoIndexRecord(Bytes& out, const InfoItem& item) {
  const size_t at = out.size();
  out.resize(at + 256, 0);
  PutI32(out, at + 3, 1);
  PutI32(out, at + 7, item.time);
  PutInfoText(out, at + 11, item.title, 64);
  PutInfoText(out, at + 75, item.file, 80);
  PutI32(out, at + 155, item.start);
  PutI32(out, at + 159, item.length);
}

// The bytes of a request for an item (0x0503). The instrument's folder
// holds no file of an item's own (named by its title, "-" and the file
// name), so the item comes from the file named, from the start offset to
// the end offset: a negative start or one beyond the file reads from the
// beginning, an amount below 1 the rest of the file. False for a file the
// folder does not hold.
bool InfoItemBytes(const Instrument& in, const std::string& name, int32_t start, int32_t end, std::string& out) {
  if (strcasecmp(name.c_str(), (in.code + ".txt").c_str()) != 0) return false;
  const std::string file = InfoFileOf(in);
  const int64_t size = static_cast<int64_t>(file.size());
  int64_t amount = static_cast<int64_t>(end) - start;
  int64_t from = start;
  if (from < 0 || from > size) from = 0;
  if (amount < 1 || amount > size - from) amount = size - from;
  out = file.substr(static_cast<size_t>(from), static_cast<size_t>(amount));
  return true;
}

Bytes InfoAnswerWith(const Bytes& request, const std::string& bytes) {
  Bytes out(InfoDataAt, 0);
  memcpy(out.data(), request.data(), HeadLength - 4);
  memcpy(out.data() + InfoStateAt, request.data() + HeadLength, 16);
  memcpy(out.data() + InfoKeyAt, request.data() + InfoAskKey, InfoKeySize);
  memcpy(out.data() + InfoTitleAt, request.data() + InfoAskTitle, InfoTitleSize);
  memcpy(out.data() + InfoPathAt, request.data() + InfoAskPath, InfoPathSize);
  PutI32(out, InfoCountAt, static_cast<int32_t>(bytes.size()));
  out.insert(out.end(), bytes.begin(), bytes.end());
  out.insert(out.end(), 2, 0);
  return out;
}

// The codes listed after a request's head (8-byte entries), none: every
// instrument with `has`.
template <typename Has>
std::vector<const Instrument*> AskedInstruments(const Bytes& request, const MarketData& market, Has has) {
  std::vector<const Instrument*> chosen;
  for (size_t at = HeadLength; at + 8 <= request.size(); at += 8) {
    const Instrument* in =
        market.Lookup(U16(request.data() + at), reinterpret_cast<const char*>(request.data() + at + 2));
    if (in && has(*in) && std::find(chosen.begin(), chosen.end(), in) == chosen.end()) chosen.push_back(in);
  }
  if (request.size() < HeadLength + 8)
    for (const Instrument& in : market.Instruments())
      if (has(in)) chosen.push_back(&in);
  return chosen;
}

}  // namespace

std::vector<InfoItem> InfoItemsOf(const Instrument& in) { return InfoTextsOf(in).items; }
std::string InfoFileOf(const Instrument& in) { return InfoTextsOf(in).file; }

std::string ServedFile(const std::string& name, bool& found) {
  found = strcasecmp(name.c_str(), "notice.txt") == 0;
  if (!found) return std::string();
  return "【系统公告】\r\n欢迎使用模拟行情服务器。\r\n本服务器提供的行情、资讯和财务数据仅供演示，不构成投资建议。\r\n";
}

std::string CleanFileName(const std::string& path) {
  size_t start = 0;
  for (size_t i = 0; i < path.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(path[i]);
    if (IsGbkLead(c) && i + 1 < path.size()) {
      ++i;
    } else if (c == '\\' || c == '/') {
      start = i + 1;
    }
  }
  std::string out;
  for (size_t i = start; i < path.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(path[i]);
    if (IsGbkLead(c) && i + 1 < path.size()) {
      out += path.substr(i++, 2);
    } else if (!strchr("/\\:*?\"<>|", c)) {
      out += static_cast<char>(c);
    }
  }
  return out;
}

Bytes InfoAnswer(const Bytes& request, const Instrument* in) {
  if (request.size() < InfoAskLength) return Bytes();
  const uint16_t type = U16(request.data());
  const std::string key = InfoTextAt(request, InfoAskKey, InfoKeySize);
  const std::string name = CleanFileName(InfoTextAt(request, InfoAskPath, InfoPathSize));
  if (name.empty()) return Bytes();
  std::string bytes;
  switch (type) {
    case 0x0501:
    case 0x0502: {
      // every file of an instrument's information folder is its index; the
      // market reports' index is never answered
      if (!in || TrimmedPart(key.substr(0, key.find(';'))) == ReportIndexFormat) return Bytes();
      Bytes records;
      std::vector<InfoItem> items = InfoItemsOf(*in);
      if (type == 0x0502) std::reverse(items.begin(), items.end());
      for (const InfoItem& item : items) PutInfoIndexRecord(records, item);
      bytes.assign(records.begin(), records.end());
      break;
    }
    case 0x0503:
      if (!in || !InfoItemBytes(*in, name, I32(request.data() + InfoAskStart), I32(request.data() + InfoAskEnd), bytes))
        return Bytes();
      break;
    case 0x0504:
      // the user-defined items: one page of the server's own
      if (strcasecmp(name.c_str(), "userinfo.txt") != 0) return Bytes();
      bytes = "【自定义资讯】\r\n模拟行情服务器的自定义资讯页。\r\n";
      break;
    case 0x0505: {
      bool found = false;
      bytes = ServedFile(name, found);
      if (!found) return Bytes();
      break;
    }
    default:
      return Bytes();
  }
  if (bytes.empty()) return Bytes();
  Bytes out = InfoAnswerWith(request, bytes);
  // a whole file carries its name where an item carries its title
  if (type == 0x0505 && !out[InfoTitleAt]) PutInfoText(out, InfoTitleAt, name, InfoTitleSize);
  return out;
}

Bytes FinanceFiguresAnswer(const Bytes& request, const MarketData& market) {
  constexpr size_t Record = 168;
  Bytes out(20, 0);
  memcpy(out.data(), request.data(), HeadLength - 4);
  uint16_t count = 0;
  for (const Instrument* in :
       AskedInstruments(request, market, [](const Instrument& i) { return !FinanceValuesOf(i).empty(); })) {
    const std::vector<float> values = FinanceValuesOf(*in);
    const size_t at = out.size();
    out.resize(at + Record, 0);
    PutU16(out, at, in->codeType);
    memcpy(out.data() + at + 2, in->code.data(), std::min<size_t>(6, in->code.size()));
    PutI32(out, at + 8, 1);
    for (size_t v = 0; v < values.size(); ++v) PutF32(out, at + 12 + 4 * v, values[v]);
    ++count;
  }
  PutU16(out, 16, count);
  return out;
}

std::vector<ExRightsItem> ExRightsOf(const Instrument& in) {
  if (FinanceValuesOf(in).empty()) return {};
  // shares 600000 to 600007: the even ones pay a dividend, the odd ones
  // give bonus shares and pay a smaller one; 600000 also has the ten for
  // ten bonus of the login files
  const int k = in.code.empty() ? 0 : in.code.back() - '0';
  std::vector<ExRightsItem> items;
  if (k == 0) items.push_back({20240105, 1.0f, 0.0f, 0.0f, 0.5f});
  if (k % 2 == 0) items.push_back({20250620, 0.0f, 0.0f, 0.0f, 0.1f * static_cast<float>(k + 1)});
  else items.push_back({20250715, 0.3f, 0.1f, 5.0f, 0.2f});
  return items;
}

Bytes ExRightsAnswer(const Bytes& request, const MarketData& market) {
  Bytes out(20, 0);
  memcpy(out.data(), request.data(), HeadLength - 4);
  for (const Instrument* in :
       AskedInstruments(request, market, [](const Instrument& i) { return !ExRightsOf(i).empty(); })) {
    size_t at = out.size();
    out.resize(at + 16, 0);
    PutU16(out, at, in->codeType);
    memcpy(out.data() + at + 2, in->code.data(), std::min<size_t>(6, in->code.size()));
    for (const ExRightsItem& item : ExRightsOf(*in)) {
      at = out.size();
      out.resize(at + 20, 0);
      PutI32(out, at, item.date);
      PutF32(out, at + 4, item.bonus);
      PutF32(out, at + 8, item.rights);
      PutF32(out, at + 12, item.rightsPrice);
      PutF32(out, at + 16, item.dividend);
    }
    AppendI32(out, -1);
  }
  AppendI32(out, -1);
  PutI32(out, 16, static_cast<int32_t>(out.size() - 20));
  return out;
}

}  // namespace quotesrv
