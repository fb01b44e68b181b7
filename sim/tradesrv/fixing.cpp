/*
 * Runs the gold and silver fixing sessions by the clock: where a session stands is worked out
 * afresh from the session list and the phase table at each call, and nothing stores a current
 * phase. Handle routes the requests to their answers, while Step compares each instrument's state
 * text with the one last told and broadcasts what changed. With market_ set, declarations are kept
 * and counted into the quotes sent to every link; without it they are only checked and
 * acknowledged. mu_ guards the shared lists. Instruments and StandingAt take it themselves and
 * must be called before it is held, whereas Totals, Price and the broadcast builders using them
 * expect the caller to hold it.
 */
#include "sim/tradesrv/fixing.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sys/time.h>

#include "sim/market/market.h"
#include "sim/tradesrv/wire.h"

namespace tradesrv {

namespace {
const char* const kFixingOk = "00000000";

// Every refusal has this two-line answer form; the 999999xx codes tell the reasons apart, and
// Declaration and MarketDeclaration use the same code for the same reason.
std::string FixingRefusal(const std::string& code, const std::string& msg) {
  return "@code=" + code + "\nrsp_msg=" + msg + "\n";
}

// The clock's time with the exchange's day, `ahead` days after the clock's.
std::string FixingNow(const char* format, bool millis, int ahead) {
  timeval tv;
  gettimeofday(&tv, nullptr);
  std::tm t;
  // Whole days are added before the conversion to local time, so month and year ends roll over by
  // themselves: with ahead 1, 31 December reads as 1 January.
  time_t seconds = tv.tv_sec + time_t(ahead) * 24 * 60 * 60;
  localtime_r(&seconds, &t);
  char text[64];
  std::strftime(text, sizeof text, format, &t);
  std::string out = text;
  if (millis) {
    char ms[8];
    // The microseconds are cut, not rounded: 987654 gives ".987", so the value stays within three
    // digits and cannot reach 1000.
    std::snprintf(ms, sizeof ms, ".%03d", int(tv.tv_usec / 1000));
    out += ms;
  }
  return out;
}

// The phases of a session and their lengths in seconds, in the order they
// run; the columns of the session table carry the same lengths.
struct Phase {
  // The state codes are text because they go into the broadcasts as they stand. The two metals
  // number their states differently: silver keeps one state, "5", through four phases and tells
  // them apart by silverPhase, which gold leaves empty.
  const char* gold;         // the gold state
  const char* silver;       // the silver state
  const char* silverPhase;  // the silver round phase
  int goldSeconds, silverSeconds;
};
// A row's index is the phase number used throughout, and StandingAt walks the first kFixedPhase
// rows, so that constant, the indexes below and the columns of SessionTable must change together
// with this table. A gold session lasts 830 seconds and a silver one 800: gold starting at
// 10:00:00 takes reference prices from 10:01:00, market declarations from 10:06:30, supplementary
// ones from 10:11:40, and is fixed at 10:13:50.
const Phase kPhases[] = {
    {"2", "2", "", 60, 60},     // opening
    {"4", "3", "", 300, 300},   // reference-price input
    {"5", "4", "", 30, 30},     // its end
    {"6", "5", "1", 300, 300},  // market declaration
    {"7", "5", "2", 10, 10},    // its end
    {"8", "5", "3", 120, 90},   // supplementary declaration
    {"9", "5", "4", 10, 10},    // its end
};
// Before the day's first session, and fixed after a session.
const char *const kGoldIdle = "1", *const kGoldFixed = "a";
const char *const kSilverIdle = "1", *const kSilverFixed = "6";

// Any product code containing "SHAG" counts as silver and everything else, an empty code included,
// as gold. The metal chosen here decides state codes, phase lengths, price format and the kind of
// broadcast.
bool IsSilver(const std::string& prod) { return prod.find("SHAG") != std::string::npos; }

// The second of the clock's day; *date the exchange's day, `ahead` days
// after the clock's.
int SecondOfDayNow(std::string* date, int ahead) {
  // Date and second come from one reading of the clock, so a call just around midnight cannot pair
  // the old date with the new day's second.
  std::time_t now = std::time(nullptr) + std::time_t(ahead) * 24 * 60 * 60;
  std::tm t;
  localtime_r(&now, &t);
  char text[16];
  std::strftime(text, sizeof text, "%Y%m%d", &t);
  *date = text;
  // Ranges over the seconds since local midnight, the same scale as Session::start, so the two
  // compare directly: 10:20:30 is 37230.
  return t.tm_hour * 3600 + t.tm_min * 60 + t.tm_sec;
}

// "20260101" becomes "2026-01-01"; a text shorter than eight characters is returned unchanged,
// which keeps substr within its bounds.
std::string Dashed(const std::string& date) {
  return date.size() < 8 ? date : date.substr(0, 4) + "-" + date.substr(4, 2) + "-" + date.substr(6, 2);
}

// The key a gold record carries besides its session: the session and round.
std::string StateKey(const std::string& game, const std::string& round) {
  // Session "G01" in round "1" gives "G01.1". Without a session the key is empty rather than a
  // lone dot and round.
  return game.empty() ? std::string() : game + "." + round;
}

// A broadcast of the fixing market: its command, then the pairs in order.
std::string FixingPush(const char* api, std::initializer_list<std::pair<const char*, std::string>> pairs) {
  // The pairs keep the order of the list, so a caller's order is the order sent. The text ends
  // with "#", which lets StateAt-style texts and these be delivered the same way.
  std::string text = std::string("#ApiName=") + api + "#";
  for (const auto& p : pairs) text += std::string(p.first) + "=" + p.second + "#";
  return text;
}

// The last settlement price of an instrument, which is also the reference
// price of a session no member reported one for: the close of the market's
// deferred contract of the same metal (Au(T+D), Ag(T+D)), so that the
// fixing price stands where the market trades and within its day's limits.
double SettlePrice(const std::string& prod) {
  // The result is 0 when the demo instruments hold no such contract; Price and the 4111 answer
  // would then show a zero price.
  const char* deferred = IsSilver(prod) ? "Ag(T+D)" : "Au(T+D)";
  for (const simmarket::Instrument& inst : simmarket::DemoInstruments())
    if (inst.id == deferred) return inst.lastClose;
  return 0;
}

// Silver prices are whole numbers and gold ones have two decimals, so 5801.6 reads "5802" for
// silver and 450.256 reads "450.26" for gold.
std::string PriceText(const std::string& prod, double price) {
  char text[32];
  std::snprintf(text, sizeof text, IsSilver(prod) ? "%.0f" : "%.2f", price);
  return text;
}

// The rest of the market's declarations in a round: market buy and sell
// from the market declaration on, supplementary buy and sell from the
// supplementary declaration on. Gold: more bought than sold, which the
// supplementary sellers close; silver: more sold than bought.
constexpr std::array<int, 4> kGoldCrowd = {30, 10, 0, 15}, kSilverCrowd = {12, 20, 6, 0};
// Indexes into kPhases, counted from 0. Totals compares against them to decide which crowd lots
// show, and MarketDeclaration accepts declarations in exactly these two phases.
constexpr int kMarketPhase = 3, kSupplementPhase = 5;

std::string Hms(int second) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", second / 3600 % 24, second / 60 % 60, second % 60);
  return text;
}
}  // namespace

// Parses a comma-separated list of prod@HH:MM:SS. The new list is built aside and swapped in only
// when every item is valid, so a refused list leaves the running sessions as they were.
bool FixingDesk::SetSessions(const std::string& list) {
  std::vector<Session> sessions;
  std::map<std::string, int> counts;
  std::size_t from = 0;
  // The bound is inclusive so that an empty list or a trailing comma yields an empty item, which
  // is then refused for lacking "@".
  while (from <= list.size()) {
    const std::size_t end = std::min(list.find(',', from), list.size());
    const std::string item = list.substr(from, end - from);
    const std::size_t at = item.find('@');
    int h = -1, m = -1, sec = -1;
    char tail = 0;
    // The characters refused in an item separate table cells, lines and broadcast pairs, so a
    // product code holding one would break the texts it is put into. The scan must convert exactly
    // three numbers: a fourth conversion into tail means something follows the time, as in
    // "10:15:00x".
    if (at == std::string::npos || at == 0 || item.find_first_of("|\r\n#") != std::string::npos ||
        std::sscanf(item.c_str() + at + 1, "%2d:%2d:%2d%c", &h, &m, &sec, &tail) != 3 || h < 0 || h > 23 || m < 0 ||
        m > 59 || sec < 0 || sec > 59)
      return false;
    Session s;
    s.prod = item.substr(0, at);
    s.start = h * 3600 + m * 60 + sec;
    // Sessions are numbered per product in the order listed, not by start time: the second item of
    // a gold product gets "G02". Two gold products both have a "G01", which is why sessions are
    // matched by product and id together.
    const int n = ++counts[s.prod];
    char id[16];
    std::snprintf(id, sizeof id, "%s%02d", IsSilver(s.prod) ? "S" : "G", n);
    s.gameId = id;
    // The name follows the starting hour: before 12 morning, before 18 afternoon, later evening,
    // with a prefix for silver.
    s.name = std::string(IsSilver(s.prod) ? "白银" : "") + (h < 12 ? "上午场" : h < 18 ? "下午场" : "夜场");
    sessions.push_back(s);
    from = end + 1;
  }
  if (sessions.empty()) return false;
  std::lock_guard<std::mutex> g(mu_);
  sessions_ = sessions;
  // Forgetting the told states makes the next step send every instrument's state again, even one
  // whose text the new list leaves unchanged.
  told_.clear();
  return true;
}

// The offset is kept as a function and not as a number, since the exchange's day can move on while
// the desk lives.
FixingDesk::FixingDesk(std::function<int()> daysAhead) : daysAhead_(std::move(daysAhead)) {
  SetSessions(kDefaultFixingSessions);
}

// Builds the table 4003 answers, one row a session with 18 cells in the order of the header. It
// takes mu_ itself, so the caller must not hold it.
std::string FixingDesk::SessionTable() {
  std::lock_guard<std::mutex> g(mu_);
  std::string date;
  SecondOfDayNow(&date, Ahead());
  std::string table =
      "@table htm_fp_round\n"
      "prod_code|game_id|game_name|game_date|count_start_time|is_settle_price|control_type|open_continue_time|"
      "refprice_start_continue_time|refprice_end_continue_time|first_mr_start_continue_time|"
      "first_mr_end_continue_time|first_fr_start_continue_time|first_fr_end_continue_time|"
      "other_mr_start_continue_time|other_mr_end_continue_time|other_fr_start_continue_time|"
      "other_fr_end_continue_time\n";
  for (const Session& s : sessions_) {
    const bool silver = IsSilver(s.prod);
    // The lengths come from the phase table, so the timetable a client reads agrees with the
    // states StandingAt works out.
    auto len = [&](int i) { return std::to_string(silver ? kPhases[i].silverSeconds : kPhases[i].goldSeconds); };
    // The settle-price flag is "1" for sessions starting before noon. len(0) to len(6) fill the
    // seven columns from the opening to the end of the first supplementary declaration; the last
    // four cells are fixed values for later rounds, which the desk does not run.
    table += s.prod + "|" + s.gameId + "|" + s.name + "|" + date + "|" + Hms(s.start) + "|" +
             (s.start < 12 * 3600 ? "1" : "0") + "|1|" + len(0) + "|" + len(1) + "|" + len(2) + "|" + len(3) + "|" +
             len(4) + "|" + len(5) + "|" + len(6) + "|180|10|" + (silver ? "45" : "60") + "|10\n";
  }
  return table + "@end\n";
}

// Finds the product's latest session started by `now`, then walks its phases. The answer holds a
// copy of the session, so it stays valid after mu_ is released and when SetSessions replaces the
// list.
FixingDesk::Standing FixingDesk::StandingAt(const std::string& prod, int now) {
  const bool silver = IsSilver(prod);
  Standing at;
  at.state = silver ? kSilverIdle : kGoldIdle;
  {
    std::lock_guard<std::mutex> g(mu_);
    // A later session takes over at its start even if the earlier one is still running; of two
    // with the same start the first listed wins. Only starts of the current day count, so after
    // midnight a product is idle again until its first session.
    for (const Session& s : sessions_)
      if (s.prod == prod && s.start <= now && (!at.started || s.start > at.session.start)) {
        at.session = s;
        at.started = true;
      }
  }
  if (!at.started) return at;
  // Fixed is assumed first and overwritten when a phase still contains `now`. If the loop runs
  // through, `from` has gained every length and is the moment the session became fixed.
  at.state = silver ? kSilverFixed : kGoldFixed;
  at.phase = kFixedPhase;
  int from = at.session.start;
  for (int i = 0; i < kFixedPhase; ++i) {
    const Phase& p = kPhases[i];
    const int length = silver ? p.silverSeconds : p.goldSeconds;
    // A phase includes its first second and excludes its last boundary. Gold starting at 36000
    // with now at 36060 fails 36060 < 36060 for the opening, moves `from` on to 36060 and stops in
    // the reference-price input.
    if (now < from + length) {
      at.state = silver ? p.silver : p.gold;
      at.roundPhase = silver ? p.silverPhase : "";
      at.phase = i;
      at.length = length;
      break;
    }
    from += length;
  }
  at.from = from;
  return at;
}

// The text holds the phase's start and length but never the current time. Step and States compare
// whole texts to detect a change, so a running clock value in here would make every step a
// broadcast.
std::string FixingDesk::StateAt(const std::string& prod, const std::string& date, int now) {
  const bool silver = IsSilver(prod);
  const Standing at = StandingAt(prod, now);
  std::string game, round, start;
  if (at.started) {
    game = at.session.gameId;
    round = "1";
    // A timed state starts where its phase began; the fixed one where the
    // last phase ended.
    start = (silver ? date : Dashed(date)) + " " + Hms(at.from);
  }
  // Before the first session the start time, session and round are empty, while the date is given
  // all the same; a new date alone therefore counts as a changed state.
  const std::string stamp =
      "#exch_date=" + date + "#start_time=" + start + "#continue_time=" + std::to_string(at.length) + "#";
  if (silver)
    return "#ApiName=onRecvRtnFpAgInstState#prod_code=" + prod + "#game_id=" + game + "#round_id=" + round +
           "#inst_stat=" + at.state + "#round_phase=" + at.roundPhase + stamp;
  return "#ApiName=onRecvRtnFpInstState#prod_code=" + prod + "#state_key=" + StateKey(game, round) +
         "#inst_stat=" + at.state + "#game_id=" + game + "#round_id=" + round + stamp;
}

// Each product once, in the order of its first session in the list. It returns copies, so callers
// can go on to methods that lock mu_ for every product.
std::vector<std::string> FixingDesk::Instruments() {
  std::lock_guard<std::mutex> g(mu_);
  std::vector<std::string> prods;
  for (const Session& s : sessions_)
    if (std::find(prods.begin(), prods.end(), s.prod) == prods.end()) prods.push_back(s.prod);
  return prods;
}

// With changedOnly it gives the states not yet told and marks them as told. That record is shared
// with Step, so a change reported here is not sent by the next step. Without it all states are
// given and the record is untouched.
std::vector<std::string> FixingDesk::States(bool changedOnly) {
  const std::vector<std::string> prods = Instruments();
  std::string date;
  const int now = SecondOfDayNow(&date, Ahead());
  std::vector<std::string> out;
  for (const std::string& prod : prods) {
    const std::string pairs = StateAt(prod, date, now);
    if (changedOnly) {
      // The lock starts only after StateAt, which locks mu_ through StandingAt; std::mutex cannot
      // be taken twice by the same thread.
      std::lock_guard<std::mutex> g(mu_);
      // A product not told yet gets an empty entry here, which differs from any state text, so its
      // first state is always reported.
      if (told_[prod] == pairs) continue;
      told_[prod] = pairs;
    }
    out.push_back(pairs);
  }
  return out;
}

// Must name the same codes as the branches of Handle, which returns false and leaves *answer alone
// for any other.
bool FixingDesk::Serves(const std::string& code) {
  return code == "4000" || code == "4003" || code == "4111" || code == "4301" || ActsForCustomer(code);
}

// The declarations, the withdrawal of a side and the continuation setting, as opposed to the
// queries and reference prices that Serves adds.
bool FixingDesk::ActsForCustomer(const std::string& code) {
  return code == "4401" || code == "4402" || code == "4405" || code == "F406";
}

bool FixingDesk::Handle(const std::string& code, const std::string& user, const std::map<std::string, std::string>& req,
                        std::string* answer, std::vector<Push>* pushes) {
  if (code == "4000") {
    // The two forms differ only in the date: flag "2" gives 20260101 10:20:30.123, any other flag
    // 2026-01-01 10:20:30.123.
    const bool silverForm = FieldOf(req, "oper_flag") == "2";
    *answer = std::string("@code=") + kFixingOk + "\nrsp_msg=成功\noper_flag=" + FieldOf(req, "oper_flag") +
              "\nserver_time=" + FixingNow(silverForm ? "%Y%m%d %H:%M:%S" : "%Y-%m-%d %H:%M:%S", true, Ahead()) + "\n";
    return true;
  }
  if (code == "4003") {
    *answer = std::string("@code=") + kFixingOk + "\nrsp_msg=查询成功\noper_flag=1\n" + SessionTable();
    return true;
  }
  if (code == "4111") {
    // The price depends on the product's metal alone and not on a session, so it can be asked at
    // any time of the day.
    const std::string prod = FieldOf(req, "prod_code");
    if (prod.empty()) {
      *answer = FixingRefusal("99999901", "合约代码不能为空");
      return true;
    }
    *answer = std::string("@code=") + kFixingOk +
              "\nrsp_msg=查询成功\nlast_settle_price=" + PriceText(prod, SettlePrice(prod)) + "\nis_refPrice_flag=1\n";
    return true;
  }
  if (code == "4301") {
    *answer = ReferencePrices(req);
    return true;
  }
  if (code == "4401" || code == "4402" || code == "4405") {
    *answer = Declaration(code, user, req, pushes);
    return true;
  }
  if (code == "F406") {
    *answer = Continuation(req);
    return true;
  }
  return false;
}

// Flag "2" stores a report and any other flag lists the reports of the member asked for.
std::string FixingDesk::ReferencePrices(const std::map<std::string, std::string>& req) {
  // The sessions whose reference-price input still runs (or has not yet
  // begun): prod -> the running session.
  std::map<std::string, std::string> inputOpen;
  {
    // Worked out before mu_ is taken below, because Instruments and StandingAt lock it themselves.
    std::string date;
    const int now = SecondOfDayNow(&date, Ahead());
    for (const std::string& prod : Instruments()) {
      const Standing at = StandingAt(prod, now);
      // Phases 0 and 1 are the opening and the input itself. A product whose latest session is
      // past them gets no entry, and its reports are listed as ended.
      if (at.started && at.phase <= 1) inputOpen[prod] = at.session.gameId;
    }
  }
  std::lock_guard<std::mutex> g(mu_);
  const std::string flag = FieldOf(req, "oper_flag");
  if (flag == "2") {
    // Text that is not a number converts to 0 and is refused along with zero and negative prices.
    const double price = std::atof(FieldOf(req, "report_price").c_str());
    if (price <= 0) return FixingRefusal("99999902", "报入价格必须大于0");
    // The state a report belongs to is the reference-price input, in the
    // gold states' codes, which name both metals' reports, while its
    // session's input runs.
    std::map<std::string, std::string> row = {{"serial_no", std::to_string(++seq_)},
                                              {"exch_date", FieldOf(req, "exch_date")},
                                              {"member_id", FieldOf(req, "member_id")},
                                              {"acct_no", FieldOf(req, "acct_no")},
                                              {"prod_code", FieldOf(req, "prod_code")},
                                              {"game_id", FieldOf(req, "game_id")},
                                              {"report_price", FieldOf(req, "report_price")},
                                              {"report_term_type", "1"},
                                              {"report_teller_id", FieldOf(req, "acct_no")},
                                              {"report_time", FixingNow("%H%M%S", false, Ahead())},
                                              {"stat", kPhases[1].gold}};
    // This is the sole place rows are made, and it fills every key. The listing and Price read
    // rows with at(), which throws on a missing key, so a key added to the list below has to be
    // added here too.
    refPrices_.push_back(row);
    return std::string("@code=") + kFixingOk + "\nrsp_msg=报入成功\noper_flag=2\n";
  }
  // The column order of the answered table, used both for its header and for its rows.
  static const char* const keys[] = {"serial_no",        "exch_date",   "member_id",    "acct_no",
                                     "prod_code",        "game_id",     "report_price", "report_term_type",
                                     "report_teller_id", "report_time", "stat"};
  std::string text = std::string("@code=") + kFixingOk + "\nrsp_msg=查询成功\noper_flag=1\n@table htm_refprice_info\n";
  for (std::size_t i = 0; i < std::size(keys); ++i) text += std::string(i ? "|" : "") + keys[i];
  text += "\n";
  // Each row is copied on purpose: the state is adjusted for the answer while the stored row keeps
  // the state of its report.
  for (auto row : refPrices_) {
    if (row.at("member_id") != FieldOf(req, "member_id")) continue;
    // Once its session's input has ended a report is listed in the state
    // that follows it, the end of the reference-price input.
    const auto open = inputOpen.find(row.at("prod_code"));
    // The session id is compared as well, so with G02 taking prices a report for G01 is listed as
    // "5" while one for G02 stays at "4".
    if (open == inputOpen.end() || open->second != row.at("game_id")) row["stat"] = kPhases[2].gold;
    for (std::size_t i = 0; i < std::size(keys); ++i) text += (i ? "|" : "") + TableCell(row.at(keys[i]));
    text += "\n";
  }
  return text + "@end\n";
}

// The branch without a market checks the request's form and answers with fresh numbers; it records
// no declaration and sends no broadcast.
std::string FixingDesk::Declaration(const std::string& code, const std::string& user,
                                    const std::map<std::string, std::string>& req, std::vector<Push>* pushes) {
  // Handed over before locking, since MarketDeclaration takes mu_ itself.
  if (market_) return MarketDeclaration(code, user, req, pushes);
  std::lock_guard<std::mutex> g(mu_);
  if (FieldOf(req, "prod_code").empty()) return FixingRefusal("99999903", "合约代码不能为空");
  if (code == "4405") {
    const std::string bs = FieldOf(req, "bs");
    if (bs != "b" && bs != "s") return FixingRefusal("99999904", "买卖方向有误");
    return std::string("@code=") + kFixingOk + "\nrsp_msg=全撤成功\n";
  }
  // The command fixes the side: 4401 must carry "b" and 4402 "s", so a request whose command and
  // direction disagree is refused.
  if (FieldOf(req, "bs") != (code == "4401" ? "b" : "s")) return FixingRefusal("99999904", "买卖方向有误");
  if (std::atoi(FieldOf(req, "entr_amount").c_str()) <= 0) return FixingRefusal("99999905", "申报数量必须大于0");
  const std::string type = FieldOf(req, "order_type");
  if (type != "1" && type != "2") return FixingRefusal("99999906", "申报类型有误");
  // One counter numbers reference-price reports and declarations alike, so order numbers are
  // unique but may have gaps.
  const std::string no = std::to_string(++seq_);
  return std::string("@code=") + kFixingOk +
         "\nrsp_msg=申报成功\noper_flag=1\nclient_serial_no=" + FieldOf(req, "client_serial_no") +
         "\nlocal_order_no=FL" + no + "\norder_no=FX" + no + "\n";
}

// Flag "1" switches the continuation on, "2" off, and "3" only asks; all three answer with the
// setting as it now stands.
std::string FixingDesk::Continuation(const std::map<std::string, std::string>& req) {
  std::lock_guard<std::mutex> g(mu_);
  // The setting belongs to one account, product and session, so switching it on for one session
  // leaves the others as they were.
  const std::string key = FieldOf(req, "acct_no") + "|" + FieldOf(req, "prod_code") + "|" + FieldOf(req, "game_id");
  const std::string flag = FieldOf(req, "oper_flag");
  if (flag == "1" || flag == "2") continued_[key] = flag == "1";
  else if (flag != "3") return FixingRefusal("99999907", "操作标志有误");
  const auto it = continued_.find(key);
  // A key never set counts as off. find is used so that merely asking does not create an entry.
  const bool on = it != continued_.end() && it->second;
  return std::string("@code=") + kFixingOk + "\nrsp_msg=成功\noper_flag=" + flag +
         "\nexch_date=" + FieldOf(req, "exch_date") + "\noperation_type=" + (on ? "1" : "0") +
         "\nacct_no=" + FieldOf(req, "acct_no") + "\ncust_id=" + FieldOf(req, "acct_no") +
         "\nmember_id=" + FieldOf(req, "member_id") + "\nprod_code=" + FieldOf(req, "prod_code") +
         "\ngame_id=" + FieldOf(req, "game_id") + "\n";
}

// ---- the fixing market ----

FixingDesk::Lots FixingDesk::Totals(const Session& s, int phase) {
  // The crowd's lots appear with their phase and then stay: gold shows 30, 10, 0, 0 in the market
  // declaration and 30, 10, 0, 15 from the supplementary one on.
  Lots lots = IsSilver(s.prod) ? kSilverCrowd : kGoldCrowd;
  if (phase < kSupplementPhase) lots[2] = lots[3] = 0;
  if (phase < kMarketPhase) lots = {0, 0, 0, 0};
  for (const Decl& d : decls_) {
    if (d.prod != s.prod || d.game != s.gameId || !d.cancelType.empty()) continue;
    // The index combines phase and side: a supplementary sell is 2 + 1 = 3, a market buy 0.
    const int side = (d.phase == "2" ? 2 : 0) + (d.bs == "s" ? 1 : 0);
    // Type "2" is a reduction and counts negative. In the gold market declaration, a buy of 5
    // followed by a reduction of 2 makes the market buy 30 + 5 - 2 = 33.
    lots[size_t(side)] += d.type == "2" ? -d.amount : d.amount;
  }
  return lots;
}

// The plain average of the session's reports: 450.10 and 450.30 give 450.20. Without a report the
// settlement price stands in, which also avoids a division by zero. The caller must hold mu_.
std::string FixingDesk::Price(const Session& s) {
  double sum = 0;
  int n = 0;
  for (const auto& row : refPrices_)
    if (row.at("prod_code") == s.prod && row.at("game_id") == s.gameId)
      sum += std::atof(row.at("report_price").c_str()), ++n;
  return PriceText(s.prod, n ? sum / n : SettlePrice(s.prod));
}

// MrDiffAmount is signed, market buys less sells: the crowd alone gives 30 - 10 = 20 for gold and
// 12 - 20 = -8 for silver. FrAmount is the sum of both supplementary sides, not their difference.
// The caller must hold mu_.
std::string FixingDesk::QuotePairs(const Session& s, const std::string& date, int phase) {
  const Lots l = Totals(s, phase);
  const std::string price = Price(s), time = FixingNow("%H%M%S", false, Ahead());
  if (IsSilver(s.prod))
    return FixingPush("onRecvRtnFpAgQuote", {{"prod_code", s.prod},
                                             {"game_id", s.gameId},
                                             {"round_id", "1"},
                                             {"price", price},
                                             {"exch_date", date},
                                             {"adjust", "0"},
                                             {"quote_time", time},
                                             {"MrDiffAmount", std::to_string(l[0] - l[1])},
                                             {"FrAmount", std::to_string(l[2] + l[3])},
                                             {"mr_bid_lot", std::to_string(l[0])},
                                             {"mr_ask_lot", std::to_string(l[1])},
                                             {"fr_bid_lot", std::to_string(l[2])},
                                             {"fr_ask_lot", std::to_string(l[3])}});
  return FixingPush("onRecvRtnFpQuote", {{"prod_code", s.prod},
                                         {"exch_date", date},
                                         {"state_key", StateKey(s.gameId, "1")},
                                         {"game_id", s.gameId},
                                         {"round_id", "1"},
                                         {"price", price},
                                         {"adjust", "0"},
                                         {"bid_lot", std::to_string(l[0])},
                                         {"ask_lot", std::to_string(l[1])},
                                         {"fr_bid_lot", std::to_string(l[2])},
                                         {"fr_ask_lot", std::to_string(l[3])},
                                         {"quote_time", time},
                                         {"MrDiffAmount", std::to_string(l[0] - l[1])},
                                         {"FrAmount", std::to_string(l[2] + l[3])}});
}

// Sent for gold only; every caller checks the metal first. It carries the same four totals as the
// quote, so both must be built under one hold of mu_ to agree.
std::string FixingDesk::StatPairs(const Session& s, const std::string& date, int phase) {
  const Lots l = Totals(s, phase);
  // One round a session: no previous round's quantities.
  return FixingPush("onRecvRtnFpDeclStat", {{"state_key", StateKey(s.gameId, "1")},
                                            {"exch_date", date},
                                            {"round_id", "1"},
                                            {"prod_code", s.prod},
                                            {"game_id", s.gameId},
                                            {"price", Price(s)},
                                            {"mr_bid_lot", std::to_string(l[0])},
                                            {"mr_ask_lot", std::to_string(l[1])},
                                            {"fr_bid_lot", std::to_string(l[2])},
                                            {"fr_ask_lot", std::to_string(l[3])},
                                            {"last_mr_bid_lot", ""},
                                            {"last_mr_ask_lot", ""},
                                            {"last_fr_bid_lot", ""},
                                            {"last_fr_ask_lot", ""}});
}

// The present standing of all products as a catch-up. It neither reads nor changes told_, so Step
// still announces the next change as usual.
std::vector<std::string> FixingDesk::SessionsTold() {
  const std::vector<std::string> prods = Instruments();
  std::string date;
  const int now = SecondOfDayNow(&date, Ahead());
  std::vector<std::string> out;
  for (const std::string& prod : prods) {
    const Standing at = StandingAt(prod, now);
    // What the phases so far have told, as they stand now: the session's
    // opening is news only when it happens.
    for (std::string& news : PhaseNews(prod, date, at))
      if (news.rfind("#ApiName=onRecvRtnFpOpen#", 0) != 0) out.push_back(std::move(news));
  }
  return out;
}

// The declarations of one customer, who may be known by several names, in the session each product
// ran last. That session still counts once it is fixed, until the next one starts.
std::vector<std::string> FixingDesk::DeclarationsTold(const std::vector<std::string>& names) {
  std::string date;
  const int now = SecondOfDayNow(&date, Ahead());
  std::map<std::string, std::string> running;  // prod -> its latest started session
  for (const std::string& prod : Instruments()) {
    const Standing at = StandingAt(prod, now);
    if (at.started) running[prod] = at.session.gameId;
  }
  auto named = [&](const std::string& who) {
    // An empty name is ruled out first, so a declaration with an empty user or account cannot
    // match an empty entry in names.
    return !who.empty() && std::find(names.begin(), names.end(), who) != names.end();
  };
  std::vector<std::string> out;
  std::lock_guard<std::mutex> g(mu_);
  for (const Decl& d : decls_) {
    const auto it = running.find(d.prod);
    if (it == running.end() || it->second != d.game || !(named(d.user) || named(d.acct))) continue;
    // A gold declaration withdrawn left its customer's list with its side.
    if (!IsSilver(d.prod) && !d.cancelType.empty()) continue;
    out.push_back(DeclPairs(d));
  }
  return out;
}

// The news builds up with the phase: gold gives the opening in phase 0, nothing in phase 1, the
// reference price in phase 2, and from phase 3 also the quote, the statistics and the price.
// Silver has neither opening nor statistics. It locks mu_, so it must be called without it.
std::vector<std::string> FixingDesk::PhaseNews(const std::string& prod, const std::string& date, const Standing& at) {
  std::vector<std::string> news;
  if (!at.started) return news;
  const Session& s = at.session;
  const bool silver = IsSilver(prod);
  std::lock_guard<std::mutex> g(mu_);
  if (!silver && at.phase == 0)
    news.push_back(FixingPush("onRecvRtnFpOpen", {{"prod_code", prod}, {"game_id", s.gameId}, {"exch_date", date}}));
  // The reference price is known once its input has ended.
  if (at.phase >= 2)
    news.push_back(
        FixingPush(silver ? "onRecvRtnFpAgRefPrice" : "onRecvRtnFpRefPrice",
                   {{"prod_code", prod}, {"game_id", s.gameId}, {"exch_date", date}, {"ref_price", Price(s)}}));
  // Before the market declaration there are no lots to quote, so the news ends with the reference
  // price at most.
  if (at.phase < kMarketPhase) return news;
  news.push_back(QuotePairs(s, date, at.phase));
  if (!silver) news.push_back(StatPairs(s, date, at.phase));
  news.push_back(FixingPricePairs(s, date, at.phase));
  return news;
}

std::string FixingDesk::FixingPricePairs(const Session& s, const std::string& date, int phase) {
  // The round's price, which is the fixing price once the session is fixed.
  // A silver session's states carry no state key, nor does its price.
  const std::string price = Price(s);
  // Both price fields carry the same value, as the single round neither adjusts the price nor
  // follows another. is_fixed turns "1" only after the last timed phase has ended.
  return FixingPush("onRecvRtnFpFixingPrice", {{"prod_code", s.prod},
                                               {"exch_date", date},
                                               {"state_key", IsSilver(s.prod) ? "" : StateKey(s.gameId, "1")},
                                               {"game_id", s.gameId},
                                               {"base_price", price},
                                               {"round_id", "1"},
                                               {"is_fixed", phase == kFixedPhase ? "1" : "0"},
                                               {"init_price", price}});
}

// Meant to be called repeatedly: a call that finds no state changed sends nothing. Otherwise each
// changed product's state comes first, followed by its news when the market runs.
void FixingDesk::Step(std::vector<Push>* pushes) {
  const std::vector<std::string> prods = Instruments();
  std::string date;
  const int now = SecondOfDayNow(&date, Ahead());
  std::vector<std::string> out;
  for (const std::string& prod : prods) {
    const std::string state = StateAt(prod, date, now);
    {
      std::lock_guard<std::mutex> g(mu_);
      // Checking and marking happen under one lock, so two callers cannot both send the same
      // change. The lock ends before PhaseNews and StandingAt, which take it again.
      if (told_[prod] == state) continue;
      told_[prod] = state;
    }
    out.push_back(state);
    // The same `now` as for the state is used, so the news cannot belong to a later phase than the
    // state sent just before it.
    if (market_)
      for (std::string& news : PhaseNews(prod, date, StandingAt(prod, now))) out.push_back(std::move(news));
  }
  if (out.empty()) return;
  // The server time goes ahead of all states of this step, and only in steps that send something.
  // The empty user addresses every link.
  if (market_)
    pushes->push_back(
        {"", FixingPush("onRecvRtnFpServerTime",
                        {{"exch_date", date}, {"server_time", FixingNow("%Y%m%d %H:%M:%S", true, Ahead())}})});
  for (std::string& pairs : out) pushes->push_back({"", std::move(pairs)});
}

// A silver declaration tells its withdrawal in cancel_type and a gold one in order_stat, "1" while
// it stands and "3" once withdrawn. cash_frozen is the amount times the price: 3 at 5800 gives
// 17400.
std::string FixingDesk::DeclPairs(const Decl& d) {
  if (IsSilver(d.prod))
    return FixingPush("onRecvRtnFpAgOrder", {{"order_no", d.orderNo},
                                             {"local_order_no", d.localNo},
                                             {"entry_type", d.type},
                                             {"cancel_type", d.cancelType},
                                             {"entr_phase", d.phase},
                                             {"member_id", ""},
                                             {"acct_no", d.acct},
                                             {"prod_code", d.prod},
                                             {"game_id", d.game},
                                             {"round_id", d.round},
                                             {"bs", d.bs},
                                             {"price", d.price},
                                             {"amount", std::to_string(d.amount)},
                                             {"apply_date", d.date},
                                             {"apply_time", d.time},
                                             {"cash_frozen", PriceText(d.prod, d.amount * std::atof(d.price.c_str()))},
                                             {"trader_id", d.acct}});
  return FixingPush("onRecvRtnFpOrder", {{"order_no", d.orderNo},
                                         {"local_order_no", d.localNo},
                                         {"acct_no", d.acct},
                                         {"member_id", ""},
                                         {"prod_code", d.prod},
                                         {"game_id", d.game},
                                         {"round_id", d.round},
                                         {"bs", d.bs},
                                         {"order_type", d.type},
                                         {"amount", std::to_string(d.amount)},
                                         {"price", d.price},
                                         {"order_stat", d.cancelType.empty() ? "1" : "3"},
                                         {"apply_date", d.date},
                                         {"apply_time", d.time},
                                         {"entr_phase", d.phase}});
}

// Checks the request, records or withdraws under mu_, and builds the broadcasts from the lists as
// they then stand. The refusals run from the request's form through the phase and session to the
// customer's own lots.
std::string FixingDesk::MarketDeclaration(const std::string& code, const std::string& user,
                                          const std::map<std::string, std::string>& req, std::vector<Push>* pushes) {
  const std::string prod = FieldOf(req, "prod_code"), bs = FieldOf(req, "bs");
  if (prod.empty()) return FixingRefusal("99999903", "合约代码不能为空");
  // A withdrawal may name either side; a declaration must name the side of its command.
  if (code == "4405" ? bs != "b" && bs != "s" : bs != (code == "4401" ? "b" : "s"))
    return FixingRefusal("99999904", "买卖方向有误");
  const int amount = std::atoi(FieldOf(req, "entr_amount").c_str());
  const std::string type = FieldOf(req, "order_type");
  if (code != "4405" && amount <= 0) return FixingRefusal("99999905", "申报数量必须大于0");
  if (code != "4405" && type != "1" && type != "2") return FixingRefusal("99999906", "申报类型有误");
  std::string date;
  const int now = SecondOfDayNow(&date, Ahead());
  // Taken once, before the lock, and used for the check, the record and all broadcasts, so a phase
  // ending meanwhile cannot split one request over two phases.
  const Standing at = StandingAt(prod, now);
  // Declarations are taken in the market and the supplementary declaration
  // of the running round only.
  if (at.phase != kMarketPhase && at.phase != kSupplementPhase)
    return FixingRefusal("99999908", "合约" + prod + "当前状态不允许申报");
  // Refers to the copy inside `at`, so it stays valid if the session list is replaced.
  const Session& s = at.session;
  const std::string game = FieldOf(req, "game_id");
  // An empty session id means the running session. A withdrawal is not checked here, since it acts
  // on the running session anyway.
  if (code != "4405" && !game.empty() && game != s.gameId)
    return FixingRefusal("99999909", "申报场次" + game + "不是当前场次");
  const std::string phase = at.phase == kMarketPhase ? "1" : "2";
  const std::string acct = FieldOf(req, "acct_no").empty() ? user : FieldOf(req, "acct_no");
  std::vector<std::string> own;  // the customer's broadcasts
  std::string text;
  std::lock_guard<std::mutex> g(mu_);
  // The customer's net lots on a side in this phase, reductions subtracted and withdrawn entries
  // left out: 5 declared and 2 reduced gives 3. It reads decls_, so it may run only under the lock
  // taken above.
  auto declared = [&](const std::string& side) {
    int n = 0;
    for (const Decl& d : decls_)
      if (d.acct == acct && d.prod == prod && d.game == s.gameId && d.phase == phase && d.bs == side &&
          d.cancelType.empty())
        n += d.type == "2" ? -d.amount : d.amount;
    return n;
  };
  if (code == "4405") {
    // Every declaration of the side in this phase is withdrawn.
    for (Decl& d : decls_)
      if (d.acct == acct && d.prod == prod && d.game == s.gameId && d.phase == phase && d.bs == bs &&
          d.cancelType.empty()) {
        // The entry is marked and not erased: Totals skips it from now on, while DeclarationsTold
        // can still show a silver one as withdrawn. Reductions are marked too, which brings the
        // side to exactly zero.
        d.cancelType = "3";
        if (IsSilver(prod)) own.push_back(DeclPairs(d));
      }
    // Gold tells a withdrawal once for the whole side, silver once for each declaration. The gold
    // notice goes out even if the side held nothing.
    if (!IsSilver(prod))
      own.push_back(FixingPush("onRecvRtnFpOrderRemovedBySide",
                               {{"game_id", s.gameId}, {"round_id", "1"}, {"prod_code", prod}, {"bs", bs}}));
    // Only when the other side is at zero as well is the whole phase reported as empty for the
    // customer.
    if (declared("b") == 0 && declared("s") == 0)
      own.push_back(FixingPush(IsSilver(prod) ? "onRecvRtnFpAgOrderRemovedByPhase" : "onRecvRtnFpOrderRemovedByPhase",
                               {{"acct_no", acct},
                                {"exch_date", date},
                                {"prod_code", prod},
                                {"entr_phase", phase},
                                {"game_id", s.gameId},
                                {"round_id", "1"}}));
    text = std::string("@code=") + kFixingOk + "\nrsp_msg=全撤成功\n";
  } else {
    // With 3 lots left on the side a reduction of 4 is refused, so a customer's net lots never
    // fall below zero. The test comes before the counter moves, so a refusal uses up no number.
    if (type == "2" && amount > declared(bs)) return FixingRefusal("99999910", "减量超过已申报数量");
    Decl d;
    d.user = user;
    const std::string no = std::to_string(++seq_);
    d.orderNo = "FX" + no;
    d.localNo = "FL" + no;
    d.acct = acct;
    d.prod = prod;
    d.game = s.gameId;
    d.round = "1";
    d.bs = bs;
    d.type = type;
    d.phase = phase;
    d.date = date;
    d.time = FixingNow("%H%M%S", false, Ahead());
    d.amount = amount;
    decls_.push_back(d);
    // The price is set on the stored entry alone; the local d has none, so the broadcast must be
    // built from decls_.back(). The answer needs only the numbers, which both hold.
    decls_.back().price = Price(s);
    own.push_back(DeclPairs(decls_.back()));
    text = std::string("@code=") + kFixingOk +
           "\nrsp_msg=申报成功\noper_flag=1\nclient_serial_no=" + FieldOf(req, "client_serial_no") +
           "\nlocal_order_no=" + d.localNo + "\norder_no=" + d.orderNo + "\n";
  }
  // A null `pushes` drops the broadcasts but not the declaration. The customer's own notices come
  // first and go to its links; the totals follow for every link and already include the change: a
  // gold buy of 5 in the market declaration, with no other customers' lots, moves bid_lot from 30
  // to 35.
  if (pushes) {
    for (std::string& pairs : own) pushes->push_back({user, std::move(pairs)});
    pushes->push_back({"", QuotePairs(s, date, at.phase)});
    if (!IsSilver(prod)) pushes->push_back({"", StatPairs(s, date, at.phase)});
    pushes->push_back({"", FixingPricePairs(s, date, at.phase)});
  }
  return text;
}

}  // namespace tradesrv
