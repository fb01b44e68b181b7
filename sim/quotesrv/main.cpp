// quotesrv: the simulated quote server of the suite. See README.md.
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "sim/quotesrv/server.h"

namespace {

// A handler gets nothing but the signal number, so the running server is reached through a static
// call and not through an object.
void OnSignal(int) { quotesrv::Server::StopFromSignal(); }

// The stream is the caller's choice: --help prints to stdout and ends with 0, a wrong command line
// prints to stderr and ends with 2.
void Usage(FILE* out) {
  std::fprintf(out,
               "usage: quotesrv [options]\n"
               "Simulated quote server on loopback: logins, instrument lists (0x0101), trends (0x0301-0x0305,\n"
               "0x0309, 0x060B),\n"
               "history (0x0400, 0x0402), pushes (0x0A01-0x0A03), probes, containers, HTTP tunnel.\n"
               "\n"
               "  --port N             listening port, 0 picks a free one (0)\n"
               "  --bind ADDR          loopback address to listen on (127.0.0.1)\n"
               "  --port-file F        also write the port number to F\n"
               "  --data DIR           market data folder; generated there on first start (in memory)\n"
               "  --log FILE           append one line per request (none)\n"
               "  --user U --password P  the one account accepted (any user)\n"
               "  --digest-key K       key text of the password digest (quintelbrax)\n"
               "  --login MODE         accept, refuse, notice (refusal as a text notice), silent (accept)\n"
               "  --refuse-text T      text of a refusal\n"
               "  --no-probes          the login answer does not offer keep-alive probes\n"
               "  --compress-limit N   answers above N bytes go packed (148)\n"
               "  --split N            write answers in pieces of N bytes (whole)\n"
               "  --pushes N           pushes sent for each subscription (3)\n"
               "  --cookie-errno V     errno of the cookie answer (0)\n"
               "  --login-files        after a login send a block, formula, plug-in, settings and ex-rights file\n"
               "  --text-notice T      after a login send the text notice T (0x0104)\n"
               "  --account-notice U:D after a login send the account notice of user U, D days left (0x0103)\n"
               "  --moved-to [H:]P     after a login send the notice that moves the session to H:P (0x010E)\n"
               "  --answers-in-container  the answers to a request after the login come in one container\n"
               "  --server-id N        the server identifier of an accepted login's answer (0)\n"
               "  --notices-in-container  the notices after a login travel in one container (0x8FFE)\n"
               "  --finance-update     after a login (and its files) push the shares' latest finance figures\n"
               "                       (0x0801; with --stocks)\n"
               "  --seed N             seed of the simulated market the gold and silver follow, as tradesrv's\n"
               "                       --seed (20260101)\n"
               "  --stall-after N      the first answer after the login stops after N bytes until the\n"
               "                       client sends again (never)\n"
               "  --delay MS           answers after the login wait MS milliseconds (0)\n"
               "  --login-delay MS     the login answer waits MS milliseconds (0)\n"
               "  --trend-points N     trend answers (of today) and minute bars carry the first N minutes; a 0x0A06\n"
               "                       subscription pushes the minutes from N on, one per push (the whole day);\n"
               "                       later 0x0A01 and 0x0A06 subscriptions go on after the session's last\n"
               "                       minute pushed, and its answers of today stand there\n"
               "  --stocks             also serve eight Shanghai A shares (600000 to 600007, kind 0x1101), their\n"
               "                       index (1A0001, kind 0x1100) with its index trends (0x0702-0x0706),\n"
               "                       the Shenzhen index (2A01, kind 0x1200) with its trends,\n"
               "                       and answer report requests (0x0202) of them\n"
               "  --index              accepted for older scripts: --stocks serves the index\n"
               "  --hong-kong          also serve a Hong Kong stock (00168, kind 0x2101)\n"
               "  --futures            also serve a futures bourse (0x4200, kind 0x4201: CU2509, AL2509,\n"
               "                       RU2509) with open interest and settlement in their records\n"
               "  --outer-markets      also serve an outer market (0x5100, kind 0x5101: the world indices\n"
               "                       DJI, SPX, N225)\n"
               "  --added-markets-only serve the markets of --stocks, --hong-kong, --futures and\n"
               "                       --outer-markets alone, no gold or silver (a server of another\n"
               "                       market class)\n"
               "  --exchange-day       the gold bourse trades the simulated exchange's day: the night from\n"
               "                       20:00 to 2:30, 9:00-11:30 and 13:30-15:30, 661 trend points (9:30-11:30\n"
               "                       and 13:00-15:00, 241)\n"
               "  --today YYYYMMDD     the trading date of the answers; the day history ends on the weekday\n"
               "                       before it (the local date at the start)\n"
               "\n"
               "For the market program: quotesrv --port 7000 --data ~/quotesrv-data, then a site with\n"
               "address 127.0.0.1 and port 7000 in Communication.ini. It prints PORT <n> when ready;\n"
               "SIGTERM or SIGINT stops it.\n");
}

}  // namespace

// Reads the options from left to right into one Config, checks it, and only then builds and runs
// the server. Of an option given twice the later value holds. The exit status is 0 after help or a
// normal stop, 1 when the server cannot start and 2 for a wrong command line.
int main(int argc, char** argv) {
  quotesrv::Config config;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      Usage(stdout);
      return 0;
    }
    // The options without a value come first, and each must end in continue: falling through would
    // reach the code below that takes the next argument as a value.
    if (a == "--no-probes") {
      config.probes = false;
      continue;
    }
    if (a == "--login-files") {
      config.loginFiles = true;
      continue;
    }
    if (a == "--finance-update") {
      config.financeUpdate = true;
      continue;
    }
    if (a == "--exchange-day") {
      // This one goes into a global of the market data and not into config. TradingDayOf reads it
      // while trends are generated, where it decides between 661 and 241 gold points, so it has to
      // be set before the server starts.
      quotesrv::SetGoldTradesExchangeDay(true);
      continue;
    }
    if (a == "--stocks") {
      config.stocks = true;
      continue;
    }
    if (a == "--index") continue;  // the index comes with --stocks
    if (a == "--answers-in-container") {
      config.notices.answersInContainer = true;
      continue;
    }
    if (a == "--notices-in-container") {
      config.notices.inContainer = true;
      continue;
    }
    if (a == "--hong-kong") {
      config.hongKong = true;
      continue;
    }
    if (a == "--futures") {
      config.futures = true;
      continue;
    }
    if (a == "--outer-markets") {
      config.outerMarket = true;
      continue;
    }
    if (a == "--added-markets-only") {
      config.addedOnly = true;
      continue;
    }
    // Whatever gets this far is taken to have a value, so a last argument that matches none of the
    // options above ends here, known or not.
    if (i + 1 >= argc) {
      std::fprintf(stderr, "quotesrv: %s needs a value\n", a.c_str());
      Usage(stderr);
      return 2;
    }
    // Steps over the value so that the loop does not read it as an option. It is taken as it
    // stands, even with leading dashes: "--user --stocks" sets the user to "--stocks" and adds no
    // shares.
    std::string v = argv[++i];
    // atoi reads up to the first character that is no digit and gives 0 for a text without a
    // number; for --port, 0 means a free port.
    if (a == "--port") config.port = std::atoi(v.c_str());
    else if (a == "--bind") config.bind = v;
    else if (a == "--port-file") config.portFile = v;
    else if (a == "--data") config.dataDir = v;
    else if (a == "--log") config.logPath = v;
    else if (a == "--user") config.user = v;
    else if (a == "--password") config.password = v;
    else if (a == "--digest-key") config.digestKey = v;
    else if (a == "--login") config.login = v;
    else if (a == "--refuse-text") config.refuseText = v;
    else if (a == "--compress-limit") config.compressLimit = std::atoi(v.c_str());
    else if (a == "--split") config.split = std::atoi(v.c_str());
    else if (a == "--pushes") config.pushes = std::atoi(v.c_str());
    else if (a == "--cookie-errno") config.cookieErrno = v;
    else if (a == "--stall-after") config.stallAfter = std::atoi(v.c_str());
    else if (a == "--delay") config.delayMs = std::atoi(v.c_str());
    else if (a == "--login-delay") config.loginDelayMs = std::atoi(v.c_str());
    else if (a == "--trend-points") config.trendPoints = std::atoi(v.c_str());
    else if (a == "--seed") config.seed = std::strtoull(v.c_str(), nullptr, 10);
    else if (a == "--today") {
      config.today = std::atoi(v.c_str());
      // IsDate takes 19900101 to 21001231 and turns the date into calendar fields and back, so
      // 20240230 comes back as 20240301 and is refused. A text without a number reads as 0 and
      // fails the range.
      if (!quotesrv::IsDate(config.today)) {
        std::fprintf(stderr, "quotesrv: --today needs a date YYYYMMDD\n");
        return 2;
      }
    } else if (!quotesrv::ParseNoticeOption(a, v, config.notices)) {
      // Reached when neither the chain above nor ParseNoticeOption took the option. --text-notice,
      // --account-notice, --moved-to and --server-id have no branch above, so a new option of that
      // group belongs in ParseNoticeOption.
      std::fprintf(stderr, "quotesrv: unknown option %s\n", a.c_str());
      Usage(stderr);
      return 2;
    }
  }
  // Checked after the loop, so only the last --login counts. The comparison is exact: "Accept" is
  // refused.
  if (config.login != "accept" && config.login != "refuse" && config.login != "notice" && config.login != "silent") {
    std::fprintf(stderr, "quotesrv: --login accept|refuse|notice|silent\n");
    return 2;
  }
  // size() counts bytes, so a character outside ASCII counts as more than one towards the 7.
  if (config.digestKey.size() < 7) {
    std::fprintf(stderr, "quotesrv: --digest-key needs at least 7 characters\n");
    return 2;
  }
  // The braces zero the whole structure. With no SA_RESTART among the flags, a blocking call that
  // a signal interrupts can return with EINTR instead of being resumed.
  struct sigaction action {};
  action.sa_handler = OnSignal;
  // Both handlers are in place before the server starts, so a script may send SIGTERM as soon as
  // it has read the PORT line and still reach OnSignal, not the default action that kills the
  // process.
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
  // Writing to a connection the client has closed raises SIGPIPE, which by default ends the
  // process. Ignored, it leaves the write to fail with EPIPE, so one client's leaving does not
  // stop the server for the others.
  signal(SIGPIPE, SIG_IGN);
  quotesrv::Server server(config);
  std::string error;
  // On failure the reason goes to stderr and no PORT line is printed, so a script that waits for
  // the line sees the output end instead.
  if (!server.Start(error)) {
    std::fprintf(stderr, "quotesrv: %s\n", error.c_str());
    return 1;
  }
  // The number comes from the server and not from config, which may hold 0 for a free port; the
  // real one is known only after Start.
  std::printf("PORT %d\n", server.Port());
  // Into a pipe or file stdout is buffered in full, and Run does not return while the server
  // works; without the flush a waiting script would not see the port until the end.
  std::fflush(stdout);
  server.Run();
  return 0;
}
