/*
 * Finds the scripted answer for a transaction code and turns it into reply pairs. LoadAnswer picks
 * a text file or a built-in text and hands it to ParseAnswer, which fills an Answer and encodes
 * tables and lists on the way. ReplyPairs then selects the pairs that suit one request.
 * Placeholders pass through all of this untouched and are replaced by Expand, one value at a time.
 */
#include "sim/tradesrv/answers.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "sim/tradesrv/wire.h"

namespace tradesrv {
namespace {

// The row gives the same host and port for each role. Its 11 values must stay in the order of the
// 11 columns, because TableText pads or cuts a row that does not match without reporting it.
const char kBuiltin8006[] =
    "@code=00000000\n"
    "oper_flag=1\n"
    "rsp_msg=认证成功\n"
    "session_id=${session_id}\n"
    "session_key=${session_key}\n"
    "@table htm_server_list\n"
    "server_name|trans_ip|trans_port|query_ip|query_port|risk_trans_ip|risk_trans_port|"
    "broadcast_ip|broadcast_port|risk_broadcast_ip|risk_broadcast_port\n"
    "模拟服务器|${host}|${port}|${host}|${port}|${host}|${port}|${host}|${port}|${host}|${port}\n"
    "@end\n";

// The lines with '@' set header fields of the reply, while the plain user_id and branch_id repeat
// them in the body; change both together.
const char kBuiltin8001[] =
    "@code=00000000\n"
    "@user_id=${req.user_id}\n"
    "@branch_id=B0001\n"
    "oper_flag=1\n"
    "rsp_msg=登录成功\n"
    "user_id=${req.user_id}\n"
    "user_name=模拟用户\n"
    "branch_id=B0001\n"
    "branch_name=模拟分行\n"
    "acct_no=${req.user_id}\n"
    "acct_type=1\n"
    "member_id=M001\n"
    "member_name=模拟会员\n"
    "exch_date=${date}\n"
    "sys_date=${date}\n"
    "last_exch_date=${last_date}\n"
    "m_sys_stat=1\n"
    "b_sys_stat=1\n"
    "no_affirm_rpt_num=0\n";

const char kBuiltin8002[] =
    "@code=00000000\n"
    "oper_flag=1\n"
    "rsp_msg=退出成功\n";

// The code shown in the message comes from the variable named code, and Expand leaves a gap there
// if the caller does not supply it.
const char kUnknown[] =
    "@code=99999999\n"
    "rsp_msg=模拟服务器无此交易:${code}\n";

// The first line names the columns. Each name ends with kSep[1], each cell with kSep[2] and each
// row with kSep[1]; kSep[0] closes the names and then the rows.
std::string TableText(const std::vector<std::string>& lines) {
  if (lines.size() < 2) return std::string();  // a table without rows is empty
  std::string t;
  std::vector<std::string> cols = SplitGbk(lines[0], '|');
  for (auto& c : cols) t += c + kSep[1];
  t += kSep[0];
  for (std::size_t i = 1; i < lines.size(); ++i) {
    std::vector<std::string> vals = SplitGbk(lines[i], '|');
    // Short rows gain empty cells and long ones lose their surplus, so each row has as many cells
    // as there are columns.
    vals.resize(cols.size());
    for (auto& v : vals) t += v + kSep[2];
    t += kSep[1];
  }
  t += kSep[0];
  return t;
}

// A line with several values ends each of them with kSep[1], while a single value stands bare;
// kSep[0] ends the line either way.
std::string ListText(const std::vector<std::string>& lines) {
  std::string t;
  for (auto& l : lines) {
    std::vector<std::string> parts = SplitGbk(l, '|');
    if (parts.size() > 1) {
      for (auto& p : parts) t += p + kSep[1];
    } else {
      t += l;
    }
    t += kSep[0];
  }
  return t;
}

bool ReadFile(const std::string& path, std::string* out) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return false;
  std::ostringstream ss;
  ss << f.rdbuf();
  *out = ss.str();
  return true;
}

}  // namespace

// Reads line by line with two pieces of state, an open block and an open @if. *a is reset first
// and filled as lines are read, so after a failure it may hold part of the answer.
bool ParseAnswer(const std::string& text, Answer* a, std::string* err) {
  *a = Answer();
  std::istringstream in(text);
  std::string line;
  int no = 0;
  std::string blockKind, blockKey;
  std::vector<std::string> block;
  // The open @if block: the request key and the value it must hold.
  bool guarding = false;
  std::string guardKey, guardValue;
  // Only pairs pass through here and become conditional. Directives such as @code or @delay write
  // to *a directly and apply even when they stand inside an @if block.
  auto add = [&](const std::string& key, const std::string& value) {
    if (guarding) a->guarded.push_back({guardKey, guardValue, {key, value}});
    else a->pairs.emplace_back(key, value);
  };
  while (std::getline(in, line)) {
    ++no;
    // Without this, files with CRLF line ends would never match "@end" or "@endif".
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // An open block is handled before everything else, so until @end a line such as "@if ..." or
    // "key=value" is taken as a row.
    if (!blockKind.empty()) {
      if (line == "@end") {
        add(blockKey, blockKind == "table" ? TableText(block) : ListText(block));
        blockKind.clear();
        block.clear();
      } else if (!line.empty() && line[0] != '#') {
        block.push_back(line);
      }
      continue;
    }
    if (line.empty() || line[0] == '#') continue;
    if (line.compare(0, 7, "@table ") == 0 || line.compare(0, 6, "@list ") == 0) {
      blockKind = line[1] == 't' ? "table" : "list";
      // The 2 covers the '@' and the space: 5 + 2 skips "@table " and 4 + 2 skips "@list ".
      blockKey = Trim(line.substr(blockKind.size() + 2));
      if (blockKey.empty()) {
        *err = "line " + std::to_string(no) + ": block without a key";
        return false;
      }
      continue;
    }
    if (line.compare(0, 4, "@if ") == 0) {
      const std::string condition = Trim(line.substr(4));
      const std::size_t equals = condition.find('=');
      // equals == 4 means nothing stands between "req." and the '='. For "req.oper_flag=1" it is
      // 13, so the key is the 9 characters from offset 4 and the value is "1". An empty value is
      // accepted.
      if (guarding || condition.compare(0, 4, "req.") != 0 || equals == std::string::npos || equals == 4) {
        *err = "line " + std::to_string(no) + (guarding ? ": @if inside @if" : ": expected @if req.KEY=VALUE");
        return false;
      }
      guarding = true;
      guardKey = condition.substr(4, equals - 4);
      guardValue = condition.substr(equals + 1);
      continue;
    }
    if (line == "@endif") {
      if (!guarding) {
        *err = "line " + std::to_string(no) + ": @endif without @if";
        return false;
      }
      guarding = false;
      continue;
    }
    // Only the first '=' splits, so a value may contain more of them.
    std::size_t eq = line.find('=');
    if (eq == std::string::npos || eq == 0) {
      *err = "line " + std::to_string(no) + ": expected key=value";
      return false;
    }
    std::string key = line.substr(0, eq), val = line.substr(eq + 1);
    if (key[0] != '@') {
      add(key, val);
    } else if (key == "@code") {
      a->code = val;
    } else if (key == "@reply") {
      if (val != "plain" && val != "gzip" && val != "des" && val != "des3") {
        *err = "line " + std::to_string(no) + ": unknown reply kind " + val;
        return false;
      }
      a->reply = val;
    } else if (key == "@delay") {
      // Text that is not a number becomes 0, meaning no wait, and raises no error.
      a->delay = std::atof(val.c_str());
    } else if (key == "@fault") {
      a->fault = val;
    } else if (key == "@user_id") {
      // The flag separates an "@user_id=" line with an empty value from no such line at all.
      a->hasUserId = true;
      a->userId = val;
    } else if (key == "@branch_id") {
      a->hasBranchId = true;
      a->branchId = val;
    } else {
      *err = "line " + std::to_string(no) + ": unknown directive " + key;
      return false;
    }
  }
  if (!blockKind.empty()) {
    *err = "block " + blockKey + " lacks @end";
    return false;
  }
  if (guarding) {
    *err = "@if req." + guardKey + " lacks @endif";
    return false;
  }
  return true;
}

// Guarded pairs follow all plain ones, wherever their @if block stood in the text. Equal keys are
// not merged.
std::vector<std::pair<std::string, std::string>> ReplyPairs(const Answer& a,
                                                            const std::map<std::string, std::string>& req) {
  std::vector<std::pair<std::string, std::string>> pairs = a.pairs;
  for (const Answer::GuardedPair& g : a.guarded) {
    const auto found = req.find(g.requestKey);
    // A key missing from the request never matches, not even a guard with an empty value.
    if (found != req.end() && found->second == g.requestValue) pairs.push_back(g.pair);
  }
  return pairs;
}

bool LoadAnswer(const std::string& dir, const std::string& code, Answer* a, std::string* source, std::string* err) {
  std::string text;
  // The code becomes part of a file name, so one with a slash, a dot or a NUL byte is never looked
  // up on disk and gets a built-in or the unknown answer.
  bool safe = !code.empty() && code.find('/') == std::string::npos && code.find('.') == std::string::npos &&
              code.find('\0') == std::string::npos;
  if (safe && !dir.empty() && ReadFile(dir + "/" + code + ".txt", &text)) {
    *source = dir + "/" + code + ".txt";
    // A file that exists but is malformed fails the call; there is no fallback to the built-in
    // text.
    return ParseAnswer(text, a, err);
  }
  if (code == "8006") text = kBuiltin8006;
  else if (code == "8001") text = kBuiltin8001;
  else if (code == "8002") text = kBuiltin8002;
  else text = kUnknown;
  *source = text == kUnknown ? "unknown" : "builtin";
  return ParseAnswer(text, a, err);
}

// Makes a single pass: inserted text is not scanned again, so a request value that contains
// "${...}" comes out literally.
std::string Expand(const std::string& v, const std::map<std::string, std::string>& vars,
                   const std::map<std::string, std::string>& req) {
  std::string out;
  std::size_t i = 0;
  while (i < v.size()) {
    std::size_t s = v.find("${", i);
    if (s == std::string::npos) break;
    std::size_t e = v.find('}', s + 2);
    // A "${" without its closing brace is kept as it is by the final append.
    if (e == std::string::npos) break;
    out.append(v, i, s - i);
    std::string name = v.substr(s + 2, e - s - 2);
    // The prefix picks the map and is then cut off: "req.user_id" looks up user_id in the request,
    // "host" looks up host in vars.
    const std::map<std::string, std::string>& src = name.compare(0, 4, "req.") == 0 ? req : vars;
    std::string key = name.compare(0, 4, "req.") == 0 ? name.substr(4) : name;
    auto it = src.find(key);
    if (it != src.end()) out += it->second;
    i = e + 1;
  }
  out.append(v, i, std::string::npos);
  return out;
}

}  // namespace tradesrv
