// The layer's resource compiler. Reads a resource script (UTF-8, the
// familiar syntax: DIALOG/DIALOGEX in dialog units, MENU, STRINGTABLE,
// ACCELERATORS, TOOLBAR, BITMAP/ICON/CURSOR files) with a small
// preprocessor (#include, #define, #if/#ifdef/#ifndef/#elif/#else/#endif)
// and writes a C++ source whose tables the window layer loads by id, in the
// binary layouts LoadResource hands out.
//
// usage: platform_rc -o out.cpp [-I dir]... [-D NAME[=value]]... script.rc
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iconv.h>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct Error : std::runtime_error {
  using std::runtime_error::runtime_error;
};

std::vector<std::string> g_includeDirs;
std::map<std::string, std::string> g_defines;
std::string g_scriptDir;

bool readFile(const std::string& path, std::string& out) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return false;
  std::stringstream ss;
  ss << f.rdbuf();
  out = ss.str();
  return true;
}

std::string dirOf(const std::string& p) {
  auto i = p.find_last_of('/');
  return i == std::string::npos ? "." : p.substr(0, i);
}

// ---------------------------------------------------------------- text

bool validUtf8(const std::string& s) {
  size_t i = 0;
  while (i < s.size()) {
    unsigned char c = s[i];
    int n = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    if (n < 0 || i + n >= s.size() + (n == 0)) return false;
    for (int k = 1; k <= n; ++k)
      if (i + k >= s.size() || ((unsigned char)s[i + k] >> 6) != 2) return false;
    i += n + 1;
  }
  return true;
}

std::u16string toUtf16(const std::string& s) {
  std::string src = s;
  if (!validUtf8(s)) {
    // a script saved as GBK
    iconv_t cd = iconv_open("UTF-8", "GBK");
    if (cd != (iconv_t)-1) {
      std::string out(s.size() * 3 + 4, 0);
      char* in = const_cast<char*>(s.data());
      size_t inl = s.size(), outl = out.size();
      char* op = &out[0];
      if (iconv(cd, &in, &inl, &op, &outl) != (size_t)-1) src = out.substr(0, out.size() - outl);
      iconv_close(cd);
    }
  }
  std::u16string r;
  for (size_t i = 0; i < src.size();) {
    unsigned char c = src[i];
    uint32_t cp;
    int n;
    if (c < 0x80) cp = c, n = 1;
    else if ((c >> 5) == 6) cp = c & 0x1F, n = 2;
    else if ((c >> 4) == 14) cp = c & 0x0F, n = 3;
    else cp = c & 0x07, n = 4;
    for (int k = 1; k < n && i + k < src.size(); ++k) cp = (cp << 6) | (src[i + k] & 0x3F);
    i += n;
    if (cp >= 0x10000) {
      cp -= 0x10000;
      r.push_back((char16_t)(0xD800 + (cp >> 10)));
      r.push_back((char16_t)(0xDC00 + (cp & 0x3FF)));
    } else {
      r.push_back((char16_t)cp);
    }
  }
  return r;
}

// ---------------------------------------------------------------- preprocessor

struct Tok {
  enum Kind { End, Ident, Number, String, Punct } kind = End;
  std::string text;
  long long num = 0;
  int line = 0;
  std::string file;
};

std::string stripComments(const std::string& s) {
  std::string r;
  r.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '"') {
      size_t j = i + 1;
      while (j < s.size() && s[j] != '\n') {
        if (s[j] == '"') {
          if (j + 1 < s.size() && s[j + 1] == '"') {
            j += 2;
            continue;
          }
          break;
        }
        if (s[j] == '\\' && j + 1 < s.size()) ++j;
        ++j;
      }
      r.append(s, i, j - i + 1);
      i = j;
    } else if (s[i] == '/' && i + 1 < s.size() && s[i + 1] == '/') {
      while (i < s.size() && s[i] != '\n') ++i;
      if (i < s.size()) r.push_back('\n');
    } else if (s[i] == '/' && i + 1 < s.size() && s[i + 1] == '*') {
      i += 2;
      while (i + 1 < s.size() && !(s[i] == '*' && s[i + 1] == '/')) {
        if (s[i] == '\n') r.push_back('\n');
        ++i;
      }
      ++i;
    } else {
      r.push_back(s[i]);
    }
  }
  return r;
}

long long evalExpr(const std::string& e);

struct Line {
  std::string text, file;
  int line;
};

std::string findInclude(const std::string& name, const std::string& from) {
  std::vector<std::string> dirs{from};
  dirs.insert(dirs.end(), g_includeDirs.begin(), g_includeDirs.end());
  for (auto& d : dirs) {
    std::string p = d + "/" + name, tmp;
    if (readFile(p, tmp)) return p;
  }
  return std::string();
}

void preprocess(const std::string& path, std::vector<Line>& out, int depth) {
  if (depth > 20) throw Error("includes nested too deeply: " + path);
  std::string raw;
  if (!readFile(path, raw)) throw Error("cannot read " + path);
  if (raw.size() >= 3 && (unsigned char)raw[0] == 0xEF && (unsigned char)raw[1] == 0xBB) raw = raw.substr(3);
  std::string s = stripComments(raw);
  // join continued lines
  std::vector<std::string> lines;
  std::string cur;
  for (size_t i = 0; i <= s.size(); ++i) {
    if (i == s.size() || s[i] == '\n') {
      if (!cur.empty() && cur.back() == '\r') cur.pop_back();
      lines.push_back(cur);
      cur.clear();
    } else {
      cur.push_back(s[i]);
    }
  }
  struct Cond {
    bool active, taken, parentActive;
  };
  std::vector<Cond> conds;
  auto active = [&] { return conds.empty() || conds.back().active; };
  size_t n = 0;
  // A condition that cannot be evaluated is reported with its place.
  auto evalAt = [&](const std::string& e) {
    try {
      return evalExpr(e);
    } catch (const Error& x) {
      throw Error(path + ":" + std::to_string(n + 1) + ": " + x.what());
    }
  };
  for (n = 0; n < lines.size(); ++n) {
    std::string l = lines[n];
    while (!l.empty() && l.back() == '\\' && n + 1 < lines.size()) {
      l.pop_back();
      l += lines[++n];
      out.push_back(Line{"", path, (int)n});
    }
    size_t p = l.find_first_not_of(" \t");
    if (p != std::string::npos && l[p] == '#') {
      std::string d = l.substr(p + 1);
      size_t q = d.find_first_not_of(" \t");
      d = q == std::string::npos ? "" : d.substr(q);
      std::string kw;
      size_t k = 0;
      while (k < d.size() && isalpha((unsigned char)d[k])) kw.push_back(d[k++]);
      std::string rest = d.substr(k);
      auto trim = [](std::string x) {
        size_t a = x.find_first_not_of(" \t"), b = x.find_last_not_of(" \t");
        return a == std::string::npos ? std::string() : x.substr(a, b - a + 1);
      };
      rest = trim(rest);
      if (kw == "ifdef" || kw == "ifndef") {
        bool def = g_defines.count(rest) != 0;
        bool c = kw == "ifdef" ? def : !def;
        bool pa = active();
        conds.push_back({pa && c, c, pa});
      } else if (kw == "if") {
        bool pa = active();
        bool c = pa && evalAt(rest) != 0;
        conds.push_back({pa && c, c, pa});
      } else if (kw == "elif") {
        if (conds.empty()) throw Error(path + ": #elif without #if");
        auto& c = conds.back();
        if (c.taken) c.active = false;
        else {
          bool v = c.parentActive && evalAt(rest) != 0;
          c.active = v;
          c.taken = v;
        }
      } else if (kw == "else") {
        if (conds.empty()) throw Error(path + ": #else without #if");
        auto& c = conds.back();
        c.active = c.parentActive && !c.taken;
        c.taken = true;
      } else if (kw == "endif") {
        if (conds.empty()) throw Error(path + ": #endif without #if");
        conds.pop_back();
      } else if (!active()) {
      } else if (kw == "define") {
        size_t e = 0;
        while (e < rest.size() && (isalnum((unsigned char)rest[e]) || rest[e] == '_')) ++e;
        std::string name = rest.substr(0, e);
        if (e < rest.size() && rest[e] == '(') {
          g_defines[name] = "";  // function-like macros are not expanded
        } else {
          g_defines[name] = trim(rest.substr(e));
        }
      } else if (kw == "undef") {
        g_defines.erase(rest);
      } else if (kw == "include") {
        std::string name;
        if (!rest.empty() && (rest[0] == '"' || rest[0] == '<')) {
          char close = rest[0] == '"' ? '"' : '>';
          size_t e = rest.find(close, 1);
          name = rest.substr(1, e == std::string::npos ? std::string::npos : e - 1);
        }
        std::string lower = name;
        for (auto& c : lower) c = (char)tolower((unsigned char)c);
        // the system headers a script names give the layer's constants
        if (lower == "windows.h" || lower == "winres.h" || lower == "afxres.h" || lower == "winuser.h" ||
            lower == "commctrl.h" || lower == "richedit.h" || lower == "afxres.rc" || lower == "dlgs.h") {
          std::string c = findInclude("winuser_consts.h", dirOf(path));
          if (!c.empty() && !g_defines.count("__RC_CONSTS__")) {
            g_defines["__RC_CONSTS__"] = "1";
            preprocess(c, out, depth + 1);
          }
          // a framework may offer its own afxres.h with its command ids
          if (lower == "afxres.h") {
            std::string f = findInclude(name, dirOf(path));
            if (!f.empty()) preprocess(f, out, depth + 1);
          }
        } else {
          std::string f = findInclude(name, dirOf(path));
          if (f.empty()) {
            // .rc2 files and other resource includes may live elsewhere; a
            // missing header is an error
            throw Error(path + ":" + std::to_string(n + 1) + ": cannot find include " + name);
          }
          std::string ext = f.size() > 3 ? f.substr(f.size() - 2) : "";
          preprocess(f, out, depth + 1);
        }
      } else if (kw == "pragma" || kw == "error" || kw == "line") {
        if (kw == "error") throw Error(path + ": #error " + rest);
      }
      out.push_back(Line{"", path, (int)n + 1});
      continue;
    }
    out.push_back(Line{active() ? l : "", path, (int)n + 1});
  }
}

// ---------------------------------------------------------------- tokens

std::vector<Tok> tokenize(const std::vector<Line>& lines) {
  std::vector<Tok> v;
  for (auto& L : lines) {
    const std::string& s = L.text;
    size_t i = 0;
    while (i < s.size()) {
      char c = s[i];
      if (isspace((unsigned char)c)) {
        ++i;
        continue;
      }
      Tok t;
      t.line = L.line;
      t.file = L.file;
      if (c == '"' || ((c == 'L' || c == 'l') && i + 1 < s.size() && s[i + 1] == '"')) {
        if (c != '"') ++i;
        ++i;
        std::string str;
        while (i < s.size()) {
          if (s[i] == '"') {
            if (i + 1 < s.size() && s[i + 1] == '"') {
              str.push_back('"');
              i += 2;
              continue;
            }
            ++i;
            break;
          }
          if (s[i] == '\\' && i + 1 < s.size()) {
            char e = s[++i];
            switch (e) {
              case 'n':
                str.push_back('\n');
                break;
              case 't':
                str.push_back('\t');
                break;
              case 'r':
                str.push_back('\r');
                break;
              case 'a':
                str.push_back('\b');
                break;
              case '0':
                str.push_back('\0');
                break;
              case '\\':
                str.push_back('\\');
                break;
              case '"':
                str.push_back('"');
                break;
              case 'x': {
                int val = 0, k = 0;
                while (k < 4 && i + 1 < s.size() && isxdigit((unsigned char)s[i + 1])) {
                  val = val * 16 + (isdigit((unsigned char)s[i + 1]) ? s[i + 1] - '0' : (tolower(s[i + 1]) - 'a' + 10));
                  ++i, ++k;
                }
                str.push_back((char)val);
                break;
              }
              default:
                str.push_back('\\'), str.push_back(e);
            }
            ++i;
            continue;
          }
          str.push_back(s[i++]);
        }
        t.kind = Tok::String;
        t.text = str;
      } else if (isdigit((unsigned char)c)) {
        size_t j = i;
        while (j < s.size() && (isalnum((unsigned char)s[j]))) ++j;
        t.kind = Tok::Number;
        t.text = s.substr(i, j - i);
        t.num = strtoll(t.text.c_str(), nullptr, 0);
        i = j;
      } else if (isalpha((unsigned char)c) || c == '_') {
        size_t j = i;
        while (j < s.size() && (isalnum((unsigned char)s[j]) || s[j] == '_')) ++j;
        t.kind = Tok::Ident;
        t.text = s.substr(i, j - i);
        i = j;
      } else {
        t.kind = Tok::Punct;
        t.text = std::string(1, c);
        ++i;
      }
      v.push_back(t);
    }
  }
  Tok end;
  end.kind = Tok::End;
  v.push_back(end);
  return v;
}

// ---------------------------------------------------------------- expressions

// Definitions being expanded inside one another, and the most there may be.
int g_expansionDepth = 0;
constexpr int kMaxExpansionDepth = 50;

struct ExprParser {
  std::vector<Tok> t;
  size_t i = 0;
  int nesting = 0;  // parentheses and unary operators open
  // The token at k; past the end, the end token, so that no look-ahead reads
  // outside the list.
  const Tok& at(size_t k) const { return k < t.size() ? t[k] : t.back(); }
  const Tok& peek() { return at(i); }
  // Bounds how deeply an expression nests, so that a damaged script cannot
  // exhaust the stack.
  struct Nest {
    explicit Nest(ExprParser& p) : parser(p) {
      if (++parser.nesting > kMaxNesting) throw Error("expression nested too deeply");
    }
    ~Nest() { --parser.nesting; }
    ExprParser& parser;
  };
  static constexpr int kMaxNesting = 256;
  // Arithmetic wraps as the compiler's preprocessor does in practice, instead
  // of overflowing.
  static long long wrap(unsigned long long v) { return (long long)v; }
  static long long neg(long long v) { return wrap(0ULL - (unsigned long long)v); }
  bool accept(const char* p) {
    if (at(i).kind == Tok::Punct && at(i).text == p) {
      ++i;
      return true;
    }
    return false;
  }
  long long primary() {
    const Tok& k = at(i);
    if (k.kind == Tok::Number) {
      ++i;
      return k.num;
    }
    if (accept("(")) {
      Nest nest(*this);
      // a cast such as (HWND) or (DWORD) is skipped
      if (at(i).kind == Tok::Ident && at(i + 1).kind == Tok::Punct && at(i + 1).text == ")" &&
          !g_defines.count(at(i).text)) {
        i += 2;
        return unary();
      }
      long long v = orExpr();
      accept(")");
      return v;
    }
    if (k.kind == Tok::Ident) {
      ++i;
      if (k.text == "defined") {
        bool paren = accept("(");
        if (at(i).kind != Tok::Ident) throw Error("defined needs a name");
        std::string n = at(i++).text;
        if (paren) accept(")");
        return g_defines.count(n) ? 1 : 0;
      }
      auto it = g_defines.find(k.text);
      if (it == g_defines.end()) throw Error("undefined symbol " + k.text);
      // Each definition is evaluated by a parser of its own: the depth of
      // expansion is counted across them.
      if (g_expansionDepth >= kMaxExpansionDepth) throw Error("recursive definition of " + k.text);
      ++g_expansionDepth;
      long long v;
      try {
        v = evalExpr(it->second);
      } catch (...) {
        --g_expansionDepth;
        throw;
      }
      --g_expansionDepth;
      return v;
    }
    throw Error("bad expression near '" + k.text + "'");
  }
  long long unary() {
    Nest nest(*this);
    if (accept("-")) return neg(unary());
    if (accept("~")) return ~unary();
    if (accept("!")) return !unary();
    if (accept("+")) return unary();
    if (at(i).kind == Tok::Ident && at(i).text == "NOT") {
      ++i;
      return ~unary();
    }
    return primary();
  }
  long long mul() {
    long long v = unary();
    for (;;) {
      if (accept("*")) v = wrap((unsigned long long)v * (unsigned long long)unary());
      else if (accept("/")) {
        long long d = unary();
        v = d == -1 ? neg(v) : d ? v / d : 0;
      } else if (accept("%")) {
        long long d = unary();
        v = d == -1 || d == 0 ? 0 : v % d;
      } else return v;
    }
  }
  long long add() {
    long long v = mul();
    for (;;) {
      if (accept("+")) v = wrap((unsigned long long)v + (unsigned long long)mul());
      else if (accept("-")) v = wrap((unsigned long long)v - (unsigned long long)mul());
      else return v;
    }
  }
  static int shiftCount(long long n) {
    if (n < 0 || n > 63) throw Error("shift count out of range: " + std::to_string(n));
    return (int)n;
  }
  long long shift() {
    long long v = add();
    for (;;) {
      if (at(i).kind == Tok::Punct && at(i).text == "<" && at(i + 1).text == "<") {
        i += 2;
        v = wrap((unsigned long long)v << shiftCount(add()));
      } else if (at(i).kind == Tok::Punct && at(i).text == ">" && at(i + 1).text == ">") {
        i += 2;
        v >>= shiftCount(add());
      } else {
        return v;
      }
    }
  }
  long long cmp() {
    long long v = shift();
    for (;;) {
      if (at(i).text == "=" && at(i + 1).text == "=") i += 2, v = v == shift();
      else if (at(i).text == "!" && at(i + 1).text == "=") i += 2, v = v != shift();
      else if (at(i).text == ">" && at(i + 1).text == "=") i += 2, v = v >= shift();
      else if (at(i).text == "<" && at(i + 1).text == "=") i += 2, v = v <= shift();
      else if (at(i).kind == Tok::Punct && at(i).text == ">" && at(i + 1).text != ">") ++i, v = v > shift();
      else if (at(i).kind == Tok::Punct && at(i).text == "<" && at(i + 1).text != "<") ++i, v = v < shift();
      else return v;
    }
  }
  long long andExpr() {
    long long v = cmp();
    while (at(i).text == "&" && at(i + 1).text != "&") ++i, v &= cmp();
    return v;
  }
  long long orExpr() {
    long long v = andExpr();
    for (;;) {
      if (at(i).text == "|" && at(i + 1).text == "|") i += 2, v = (v || andExpr());
      else if (at(i).text == "&" && at(i + 1).text == "&") i += 2, v = (v && andExpr());
      else if (at(i).text == "|") ++i, v |= andExpr();
      else return v;
    }
  }
};

long long evalExpr(const std::string& e) {
  std::vector<Line> l{Line{e, "", 0}};
  ExprParser p;
  p.t = tokenize(l);
  long long v = p.orExpr();
  return v;
}

// ---------------------------------------------------------------- resources

struct Res {
  unsigned type = 0;
  std::string typeName;
  unsigned id = 0;
  std::string name;
  std::vector<unsigned char> data;
};

struct Out {
  std::vector<unsigned char> b;
  void w(unsigned v) { b.push_back(v & 0xFF), b.push_back((v >> 8) & 0xFF); }
  void d(unsigned v) { w(v & 0xFFFF), w(v >> 16); }
  void s(const std::string& utf8) {
    for (char16_t c : toUtf16(utf8)) w(c);
    w(0);
  }
  void align4() {
    while (b.size() % 4) b.push_back(0);
  }
};

struct Parser {
  std::vector<Tok> t;
  size_t i = 0;
  std::vector<Res> out;
  std::map<unsigned, std::map<unsigned, std::string>> strings;  // block -> index -> text

  [[noreturn]] void fail(const std::string& m) {
    const Tok& k = t[std::min(i, t.size() - 1)];
    throw Error(k.file + ":" + std::to_string(k.line) + ": " + m);
  }
  const Tok& peek(size_t a = 0) { return t[std::min(i + a, t.size() - 1)]; }
  // The value of a definition, an error in it reported at the current token.
  long long eval(const std::string& e) {
    try {
      return evalExpr(e);
    } catch (const Error& x) {
      fail(x.what());
    }
  }
  bool isPunct(const char* p, size_t a = 0) { return peek(a).kind == Tok::Punct && peek(a).text == p; }
  bool isWord(const char* w, size_t a = 0) {
    return peek(a).kind == Tok::Ident && strcasecmp(peek(a).text.c_str(), w) == 0;
  }
  bool accept(const char* p) {
    if (isPunct(p)) return ++i, true;
    return false;
  }
  bool acceptWord(const char* w) {
    if (isWord(w)) return ++i, true;
    return false;
  }
  void expect(const char* p) {
    if (!accept(p)) fail(std::string("expected '") + p + "'");
  }
  bool isBegin() { return isWord("BEGIN") || isPunct("{"); }
  bool isEnd() { return isWord("END") || isPunct("}"); }
  void begin() {
    if (!acceptWord("BEGIN") && !accept("{")) fail("expected BEGIN");
  }
  void end() {
    if (!acceptWord("END") && !accept("}")) fail("expected END");
  }
  // an expression made of numbers, symbols, | + - NOT ( )
  long long expr() {
    size_t start = i;
    int depth = 0;
    for (;;) {
      const Tok& k = peek();
      if (k.kind == Tok::End) break;
      if (k.kind == Tok::Punct) {
        if (k.text == "(") ++depth;
        else if (k.text == ")") {
          if (!depth) break;
          --depth;
        } else if (k.text == "," && !depth) break;
        else if (k.text == "{" || k.text == "}") break;
        ++i;
        continue;
      }
      if (k.kind == Tok::String) break;
      if (k.kind == Tok::Ident || k.kind == Tok::Number) {
        // an expression ends where a new statement begins on the next line
        if (i > start && !depth) {
          const Tok& prev = t[i - 1];
          bool prevOp = prev.kind == Tok::Punct && prev.text != ")";
          bool prevNot = prev.kind == Tok::Ident && strcasecmp(prev.text.c_str(), "NOT") == 0;
          if (!prevOp && !prevNot) break;
        }
        ++i;
        continue;
      }
      break;
    }
    if (i == start) fail("expected a number");
    ExprParser p;
    p.t.assign(t.begin() + start, t.begin() + i);
    Tok e;
    e.kind = Tok::End;
    p.t.push_back(e);
    long long v;
    try {
      v = p.orExpr();
    } catch (Error& err) {
      i = start;
      fail(err.what());
    }
    if (p.i != p.t.size() - 1) {
      i = start + p.i;
      fail("unexpected '" + peek().text + "'");
    }
    return v;
  }
  // style expressions: NOT removes bits from the default
  void styleExpr(unsigned& style) {
    for (;;) {
      bool neg = acceptWord("NOT");
      size_t start = i;
      // one term
      int depth = 0;
      for (;;) {
        const Tok& k = peek();
        if (k.kind == Tok::Punct && k.text == "(") ++depth;
        else if (k.kind == Tok::Punct && k.text == ")") {
          if (!depth) break;
          --depth;
        } else if (!depth && k.kind == Tok::Punct && (k.text == "|" || k.text == ",")) break;
        else if (!depth && k.kind != Tok::Punct && i > start) break;
        else if (k.kind == Tok::End) break;
        ++i;
      }
      ExprParser p;
      p.t.assign(t.begin() + start, t.begin() + i);
      Tok e;
      e.kind = Tok::End;
      p.t.push_back(e);
      unsigned v;
      try {
        v = (unsigned)p.orExpr();
      } catch (Error& err) {
        i = start;
        fail(err.what());
      }
      if (neg) style &= ~v;
      else style |= v;
      if (!accept("|")) break;
    }
  }
  std::string str() {
    if (peek().kind != Tok::String) fail("expected a string");
    std::string s = t[i++].text;
    // adjacent strings join
    while (peek().kind == Tok::String) s += t[i++].text;
    return s;
  }
  // a resource name: a number or symbol, or a bare name
  void resName(unsigned& id, std::string& name) {
    const Tok& k = peek();
    if (k.kind == Tok::Number) {
      id = (unsigned)expr();
      return;
    }
    if (k.kind == Tok::String) {
      name = str();
      for (auto& c : name) c = (char)toupper((unsigned char)c);
      return;
    }
    if (k.kind == Tok::Ident) {
      if (g_defines.count(k.text)) {
        ++i;
        id = (unsigned)eval(g_defines[k.text]);
        return;
      }
      name = k.text;
      for (auto& c : name) c = (char)toupper((unsigned char)c);
      ++i;
      return;
    }
    fail("expected a resource name");
  }
  // skips optional memory flags and LANGUAGE-like options
  void skipOptions() {
    static const char* opts[] = {"DISCARDABLE", "MOVEABLE",   "FIXED",  "PURE",     "IMPURE",
                                 "PRELOAD",     "LOADONCALL", "SHARED", "NONSHARED"};
    for (;;) {
      bool any = false;
      for (auto o : opts)
        if (acceptWord(o)) any = true;
      if (!any) return;
    }
  }
  void skipBlock() {
    begin();
    int depth = 1;
    while (depth && peek().kind != Tok::End) {
      if (isBegin()) ++depth;
      else if (isEnd()) --depth;
      ++i;
    }
  }

  void run() {
    while (peek().kind != Tok::End) {
      if (acceptWord("LANGUAGE")) {
        expr();
        accept(",");
        expr();
        continue;
      }
      if (isWord("STRINGTABLE")) {
        ++i;
        skipOptions();
        while (!isBegin()) {
          if (peek().kind == Tok::End) fail("unexpected end");
          ++i;  // CHARACTERISTICS, VERSION, LANGUAGE values
        }
        stringTable();
        continue;
      }
      if (isWord("VERSIONINFO", 1) || isWord("DESIGNINFO", 1) || isWord("TEXTINCLUDE", 1) || isWord("GUIDELINES", 1) ||
          isWord("AFX_DIALOG_LAYOUT", 1) || isWord("DLGINIT", 1)) {
        unsigned id;
        std::string n;
        resName(id, n);
        ++i;
        while (!isBegin() && peek().kind != Tok::End) ++i;
        skipBlock();
        continue;
      }
      Res r;
      resName(r.id, r.name);
      const Tok& kind = peek();
      if (kind.kind != Tok::Ident && kind.kind != Tok::Number) fail("expected a resource type");
      std::string type = kind.text;
      for (auto& c : type) c = (char)toupper((unsigned char)c);
      ++i;
      skipOptions();
      if (type == "DIALOG" || type == "DIALOGEX") dialog(r, type == "DIALOGEX");
      else if (type == "MENU" || type == "MENUEX") menu(r);
      else if (type == "ACCELERATORS") accelerators(r);
      else if (type == "TOOLBAR") toolbar(r);
      else if (type == "BITMAP" || type == "ICON" || type == "CURSOR" || type == "PNG" || type == "RCDATA" ||
               kind.kind == Tok::Number || true) {
        unsigned num = type == "BITMAP" ? 2 : type == "ICON" ? 14 : type == "CURSOR" ? 12 : type == "RCDATA" ? 10 : 0;
        if (kind.kind == Tok::Number) num = (unsigned)kind.num;
        else if (g_defines.count(kind.text) && !num) num = (unsigned)eval(g_defines[kind.text]);
        r.type = num;
        if (!num) r.typeName = type;
        if (peek().kind == Tok::String) {
          std::string file = str();
          std::string path = file[0] == '/' ? file : g_scriptDir + "/" + file;
          for (auto& c : path)
            if (c == '\\') c = '/';
          std::string bytes;
          if (!readFile(path, bytes)) {
            std::string alt = findInclude(file, g_scriptDir);
            if (alt.empty() || !readFile(alt, bytes)) fail("cannot read " + file);
          }
          r.data.assign(bytes.begin(), bytes.end());
        } else if (isBegin()) {
          // raw data: numbers (16-bit words) and strings
          begin();
          Out o;
          while (!isEnd()) {
            if (peek().kind == Tok::String) {
              std::string s = str();
              o.b.insert(o.b.end(), s.begin(), s.end());
            } else {
              o.w((unsigned)expr());
            }
            accept(",");
          }
          end();
          r.data = o.b;
        } else {
          fail("expected a file name or data block");
        }
        out.push_back(r);
      }
    }
    for (auto& blk : strings) {
      Res r;
      r.type = 6;
      r.id = blk.first + 1;
      Out o;
      for (unsigned k = 0; k < 16; ++k) {
        auto it = blk.second.find(k);
        if (it == blk.second.end()) {
          o.w(0);
          continue;
        }
        std::u16string u = toUtf16(it->second);
        o.w((unsigned)u.size());
        for (char16_t c : u) o.w(c);
      }
      r.data = o.b;
      out.push_back(r);
    }
  }

  void stringTable() {
    begin();
    while (!isEnd()) {
      if (peek().kind == Tok::End) fail("unexpected end in STRINGTABLE");
      unsigned id = (unsigned)expr();
      accept(",");
      std::string s = str();
      auto& slot = strings[id >> 4][id & 15];
      if (!slot.empty()) fail("string " + std::to_string(id) + " defined twice");
      slot = s;
    }
    end();
  }

  void dialog(Res& r, bool ex) {
    r.type = 5;
    int x = (int)expr();
    expect(",");
    int y = (int)expr();
    expect(",");
    int cx = (int)expr();
    expect(",");
    int cy = (int)expr();
    unsigned help = 0;
    if (accept(",")) help = (unsigned)expr();
    unsigned style = 0x80000000 | 0x00800000 | 0x00080000;  // WS_POPUP | WS_BORDER | WS_SYSMENU
    bool styleSet = false;
    unsigned exstyle = 0;
    std::string caption, face, cls;
    unsigned menuId = 0;
    std::string menuName;
    int pt = 0, weight = 400, italic = 0, charset = 1;
    bool hasCaption = false, hasFont = false;
    while (!isBegin()) {
      if (acceptWord("STYLE")) {
        unsigned s = 0;
        styleExpr(s);
        style = s;
        styleSet = true;
      } else if (acceptWord("EXSTYLE")) {
        exstyle = 0;
        styleExpr(exstyle);
      } else if (acceptWord("CAPTION")) {
        caption = str();
        hasCaption = true;
      } else if (acceptWord("FONT")) {
        pt = (int)expr();
        expect(",");
        face = str();
        hasFont = true;
        if (accept(",")) {
          weight = (int)expr();
          if (accept(",")) {
            italic = (int)expr();
            if (accept(",")) charset = (int)expr();
          }
        }
      } else if (acceptWord("MENU")) {
        resName(menuId, menuName);
      } else if (acceptWord("CLASS")) {
        cls = str();
      } else if (acceptWord("LANGUAGE")) {
        expr();
        accept(",");
        expr();
      } else if (acceptWord("CHARACTERISTICS") || acceptWord("VERSION")) {
        expr();
      } else {
        fail("unknown dialog statement '" + peek().text + "'");
      }
    }
    if (hasCaption) style |= 0x00C00000;  // WS_CAPTION
    if (hasFont) style |= 0x40;           // DS_SETFONT
    (void)styleSet;
    struct Item {
      unsigned style, ex, help;
      int x, y, cx, cy;
      unsigned id;
      std::string cls;
      unsigned clsAtom;
      std::string text;
      int textOrd;
    };
    std::vector<Item> items;
    begin();
    while (!isEnd()) {
      if (peek().kind == Tok::End) fail("unexpected end in dialog");
      std::string kw = peek().text;
      for (auto& c : kw) c = (char)toupper((unsigned char)c);
      ++i;
      Item it{};
      it.style = 0x50000000;  // WS_CHILD | WS_VISIBLE
      it.textOrd = -1;
      auto readText = [&] {
        if (peek().kind == Tok::String) it.text = str();
        else it.textOrd = (int)expr();
        expect(",");
      };
      // the control's place: x, y, cx, cy
      auto readBox = [&] {
        it.x = (int)expr();
        expect(",");
        it.y = (int)expr();
        expect(",");
        it.cx = (int)expr();
        expect(",");
        it.cy = (int)expr();
      };
      // the extended style and, in an extended dialog, the help id
      auto readExtended = [&] {
        styleExpr(it.ex);
        if (ex && accept(",")) it.help = (unsigned)expr();
      };
      auto rest = [&](bool hasStyle) {
        it.id = (unsigned)expr();
        expect(",");
        readBox();
        if (hasStyle && accept(",")) {
          // a combo box takes its kind from the given style, not the default one
          if (it.clsAtom == 0x85) it.style &= ~3u;
          styleExpr(it.style);
          if (it.clsAtom == 0x85 && !(it.style & 3)) it.style |= 1;
          if (accept(",")) readExtended();
        }
      };
      struct Kind {
        const char* kw;
        unsigned atom;
        unsigned def;
        bool text;
      };
      static const Kind kinds[] = {
          {"LTEXT", 0x82, 0x00020000 | 0x0, true},
          {"RTEXT", 0x82, 0x00020000 | 0x2, true},
          {"CTEXT", 0x82, 0x00020000 | 0x1, true},
          {"PUSHBUTTON", 0x80, 0x00010000 | 0x0, true},
          {"DEFPUSHBUTTON", 0x80, 0x00010000 | 0x1, true},
          {"CHECKBOX", 0x80, 0x00010000 | 0x2, true},
          {"AUTOCHECKBOX", 0x80, 0x00010000 | 0x3, true},
          {"RADIOBUTTON", 0x80, 0x4, true},
          {"AUTORADIOBUTTON", 0x80, 0x9, true},
          {"STATE3", 0x80, 0x00010000 | 0x5, true},
          {"AUTO3STATE", 0x80, 0x00010000 | 0x6, true},
          {"GROUPBOX", 0x80, 0x7, true},
          {"PUSHBOX", 0x80, 0x00010000 | 0xA, true},
          {"EDITTEXT", 0x81, 0x00010000 | 0x00800000, false},
          {"COMBOBOX", 0x85, 0x00010000 | 0x1, false},
          {"LISTBOX", 0x83, 0x00800000 | 0x1, false},
          {"SCROLLBAR", 0x84, 0x0, false},
          {"ICON", 0x82, 0x3, true},
      };
      const Kind* k = nullptr;
      for (auto& kk : kinds)
        if (kw == kk.kw) k = &kk;
      if (k) {
        it.clsAtom = k->atom;
        it.style |= k->def;
        if (k->text) readText();
        if (kw == "ICON") {
          it.id = (unsigned)expr();
          expect(",");
          it.x = (int)expr();
          expect(",");
          it.y = (int)expr();
          if (accept(",")) {
            it.cx = (int)expr();
            expect(",");
            it.cy = (int)expr();
            if (accept(",")) styleExpr(it.style);
          }
        } else {
          rest(true);
        }
      } else if (kw == "CONTROL") {
        readText();
        it.id = (unsigned)expr();
        expect(",");
        std::string c;
        if (peek().kind == Tok::String) c = str();
        else {
          c = peek().text;
          ++i;
        }
        std::string lc = c;
        for (auto& ch : lc) ch = (char)tolower((unsigned char)ch);
        static const std::map<std::string, unsigned> atoms{{"button", 0x80},  {"edit", 0x81},      {"static", 0x82},
                                                           {"listbox", 0x83}, {"scrollbar", 0x84}, {"combobox", 0x85}};
        auto a = atoms.find(lc);
        if (a != atoms.end()) it.clsAtom = a->second;
        else it.cls = c;
        expect(",");
        // WS_CHILD | WS_VISIBLE by default; NOT WS_VISIBLE and similar in
        // the statement remove those bits
        unsigned s = 0x50000000;
        styleExpr(s);
        it.style = s;
        expect(",");
        readBox();
        if (accept(",")) readExtended();
      } else {
        --i;
        fail("unknown control statement '" + peek().text + "'");
      }
      items.push_back(it);
    }
    end();
    Out o;
    if (ex) {
      o.w(1), o.w(0xFFFF), o.d(help), o.d(exstyle), o.d(style);
    } else {
      o.d(style), o.d(exstyle);
    }
    o.w((unsigned)items.size());
    o.w(x), o.w(y), o.w(cx), o.w(cy);
    if (menuId) o.w(0xFFFF), o.w(menuId);
    else if (!menuName.empty()) o.s(menuName);
    else o.w(0);
    if (!cls.empty()) o.s(cls);
    else o.w(0);
    o.s(caption);
    if (hasFont) {
      o.w(pt);
      if (ex) {
        o.w(weight);
        o.b.push_back((unsigned char)italic);
        o.b.push_back((unsigned char)charset);
      }
      o.s(face);
    }
    for (auto& it : items) {
      o.align4();
      if (ex) o.d(it.help), o.d(it.ex), o.d(it.style);
      else o.d(it.style), o.d(it.ex);
      o.w(it.x), o.w(it.y), o.w(it.cx), o.w(it.cy);
      if (ex) o.d(it.id);
      else o.w(it.id);
      if (it.clsAtom) o.w(0xFFFF), o.w(it.clsAtom);
      else o.s(it.cls);
      if (it.textOrd >= 0) o.w(0xFFFF), o.w((unsigned)it.textOrd);
      else o.s(it.text);
      o.w(0);
    }
    r.data = o.b;
    out.push_back(r);
  }

  void menuItems(Out& o) {
    begin();
    struct Pending {
      size_t flagsAt;
      unsigned flags;
    };
    std::vector<size_t> flagPositions;
    while (!isEnd()) {
      if (peek().kind == Tok::End) fail("unexpected end in MENU");
      flagPositions.push_back(o.b.size());
      if (acceptWord("POPUP")) {
        std::string text = str();
        unsigned flags = 0x10;
        while (accept(",")) flags |= menuOption();
        while (peek().kind == Tok::Ident && !isBegin()) flags |= menuOption();
        o.w(flags);
        o.s(text);
        menuItems(o);
      } else if (acceptWord("MENUITEM")) {
        if (acceptWord("SEPARATOR")) {
          o.w(0x800);
          o.w(0);
          o.w(0);
          continue;
        }
        std::string text = str();
        unsigned id = 0, flags = 0;
        if (accept(",")) id = (unsigned)expr();
        while (accept(",")) flags |= menuOption();
        o.w(flags);
        o.w(id);
        o.s(text);
      } else {
        fail("expected POPUP or MENUITEM");
      }
    }
    end();
    if (!flagPositions.empty()) {
      size_t at = flagPositions.back();
      o.b[at] |= 0x80;  // MF_END on the last item of the level
    }
  }
  unsigned menuOption() {
    static const std::map<std::string, unsigned> opts{{"CHECKED", 0x8},       {"GRAYED", 0x1},     {"INACTIVE", 0x2},
                                                      {"MENUBARBREAK", 0x20}, {"MENUBREAK", 0x40}, {"HELP", 0x4000}};
    std::string w = peek().text;
    for (auto& c : w) c = (char)toupper((unsigned char)c);
    auto it = opts.find(w);
    if (it == opts.end()) fail("unknown menu option '" + peek().text + "'");
    ++i;
    return it->second;
  }
  void menu(Res& r) {
    r.type = 4;
    Out o;
    o.w(0), o.w(0);
    menuItems(o);
    r.data = o.b;
    out.push_back(r);
  }

  void accelerators(Res& r) {
    r.type = 9;
    Out o;
    begin();
    std::vector<size_t> starts;
    while (!isEnd()) {
      if (peek().kind == Tok::End) fail("unexpected end in ACCELERATORS");
      unsigned key = 0, flags = 0;
      bool fromString = false;
      if (peek().kind == Tok::String) {
        std::string s = str();
        fromString = true;
        if (s.size() == 2 && s[0] == '^') key = (unsigned)(toupper((unsigned char)s[1]) - 'A' + 1);
        else if (s.size() == 1) key = (unsigned char)s[0];
        else fail("bad accelerator key \"" + s + "\"");
      } else {
        key = (unsigned)expr();
      }
      expect(",");
      unsigned cmd = (unsigned)expr();
      bool virt = false, ascii = false;
      while (accept(",")) {
        std::string w = peek().text;
        for (auto& c : w) c = (char)toupper((unsigned char)c);
        ++i;
        if (w == "VIRTKEY") virt = true;
        else if (w == "ASCII") ascii = true;
        else if (w == "NOINVERT") flags |= 0x02;
        else if (w == "SHIFT") flags |= 0x04;
        else if (w == "CONTROL") flags |= 0x08;
        else if (w == "ALT") flags |= 0x10;
        else fail("unknown accelerator option " + w);
      }
      if (virt && !ascii) {
        flags |= 0x01;
        if (fromString && key >= 'a' && key <= 'z') key -= 32;
      }
      starts.push_back(o.b.size());
      o.w(flags), o.w(key), o.w(cmd), o.w(0);
    }
    end();
    if (!starts.empty()) o.b[starts.back()] |= 0x80;
    r.data = o.b;
    out.push_back(r);
  }

  void toolbar(Res& r) {
    r.type = 241;
    int w = (int)expr();
    expect(",");
    int h = (int)expr();
    std::vector<unsigned> ids;
    begin();
    while (!isEnd()) {
      if (acceptWord("BUTTON")) ids.push_back((unsigned)expr());
      else if (acceptWord("SEPARATOR")) ids.push_back(0);
      else fail("expected BUTTON or SEPARATOR");
    }
    end();
    Out o;
    o.w(1), o.w(w), o.w(h), o.w((unsigned)ids.size());
    for (unsigned id : ids) o.w(id);
    r.data = o.b;
    out.push_back(r);
  }
};

std::string cString(const std::string& s) {
  std::string r = "\"";
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') r += '\\', r += (char)c;
    else if (c >= 0x20 && c < 0x7F) r += (char)c;
    else {
      char b[8];
      snprintf(b, sizeof b, "\\%03o", c);
      r += b;
    }
  }
  return r + "\"";
}

}  // namespace

int main(int argc, char** argv) {
  // Each run starts from nothing (the fuzz target calls main again and again).
  g_includeDirs.clear();
  g_defines.clear();
  g_expansionDepth = 0;
  std::string outPath, input;
  for (int a = 1; a < argc; ++a) {
    std::string s = argv[a];
    if (s == "-o" && a + 1 < argc) outPath = argv[++a];
    else if (s == "-I" && a + 1 < argc) g_includeDirs.push_back(argv[++a]);
    else if (s.rfind("-I", 0) == 0) g_includeDirs.push_back(s.substr(2));
    else if (s.rfind("-D", 0) == 0) {
      std::string d = s.size() > 2 ? s.substr(2) : (a + 1 < argc ? argv[++a] : "");
      auto eq = d.find('=');
      g_defines[d.substr(0, eq)] = eq == std::string::npos ? "1" : d.substr(eq + 1);
    } else input = s;
  }
  if (outPath.empty() || input.empty()) {
    fprintf(stderr, "usage: platform_rc -o out.cpp [-I dir] [-D name[=value]] script.rc\n");
    return 2;
  }
  g_defines["RC_INVOKED"] = "1";
  g_scriptDir = dirOf(input);
  try {
    std::vector<Line> lines;
    preprocess(input, lines, 0);
    Parser p;
    p.t = tokenize(lines);
    p.run();
    std::ostringstream os;
    os << "// Generated by platform_rc from " << input << "; do not edit.\n";
    os << "#include \"platform/user_resources.h\"\n\nnamespace {\n";
    for (size_t k = 0; k < p.out.size(); ++k) {
      os << "const unsigned char r" << k << "[] = {";
      auto& d = p.out[k].data;
      for (size_t j = 0; j < d.size(); ++j) os << (j % 24 ? "" : "\n  ") << (unsigned)d[j] << ",";
      if (d.empty()) os << "0";
      os << "};\n";
    }
    os << "const platform::ResourceEntry entries[] = {\n";
    for (size_t k = 0; k < p.out.size(); ++k) {
      auto& r = p.out[k];
      os << "  {" << r.type << ", " << (r.typeName.empty() ? "nullptr" : cString(r.typeName)) << ", " << r.id << ", "
         << (r.name.empty() ? "nullptr" : cString(r.name)) << ", r" << k << ", " << r.data.size() << "},\n";
    }
    if (p.out.empty()) os << "  {0, nullptr, 0, nullptr, nullptr, 0},\n";
    os << "};\n";
    os << "struct Registrar {\n  Registrar() { platform::RegisterResources(entries, " << p.out.size()
       << ", &entries); }\n  ~Registrar() { platform::UnregisterResources(entries); }\n} registrar;\n}  // namespace\n";
    std::ofstream f(outPath, std::ios::binary);
    f << os.str();
    if (!f) throw Error("cannot write " + outPath);
  } catch (Error& e) {
    fprintf(stderr, "platform_rc: %s\n", e.what());
    return 1;
  }
  return 0;
}
