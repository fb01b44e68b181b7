// tradesrv: the simulated trading server used by the suite's tests.
// See README.md for the command line, the data files and the control commands.
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "sim/tradesrv/server.h"
#include "sim/tradesrv/wire.h"

namespace {

// Installed by main for SIGTERM and SIGINT. A handler receives no object, hence the static
// function of Server; it may interrupt the program at any point, so only async-signal-safe work
// belongs on this path.
void OnSignal(int) { tradesrv::Server::StopFromSignal(); }

void Usage() {
  // The arguments at the end fill the four %s in order: trading, delivery, middle and fixing
  // sessions. A new placeholder needs its argument at the same position. The other defaults shown,
  // such as seed and tick rate, are plain text here and don't follow a change made elsewhere.
  std::fprintf(stderr,
               "usage: tradesrv [--port N] [--port-file F] [--bind ADDR] [--control-port N]\n"
               "                [--control-port-file F] [--data DIR] [--log FILE] [--cert-dir DIR]\n"
               "                [--server-key F] [--client-cert F] [--des-key K] [--des-iv V]\n"
               "                [--risk-id ID] [--session-id ID] [--session-key K]\n"
               "                [--reply plain|gzip|des|des3] [--idle-timeout SEC]\n"
               "                [--blogin accept|refuse|silent|close] [--busers ID,ID]\n"
               "                [--fault \"MODE [ARG] [n=N] [code=C] [iface=I]\"]...\n"
               "                [--exchange] [--seed N] [--tick-rate STEPS] [--still] [--sections LIST]\n"
               "                [--delivery-sections LIST] [--middle-sections LIST]\n"
               "                [--customers ID:PASSWORD,...] [--code DIGITS] [--fixing-sessions LIST]\n"
               "The simulated exchange (--exchange, or any of the market settings):\n"
               "  --seed N          seed of the market's random walk; the same seed gives the same day (20260101)\n"
               "  --tick-rate S     market steps a second, each a quote broadcast per instrument (2)\n"
               "  --still           prices stand still: the steps send the quotes and work the resting\n"
               "                    orders, only orders change the book\n"
               "  --sections LIST   trading sections, e.g. %s (the default); outside them prices rest,\n"
               "                    orders are refused, working ones wait and the instruments' state is\n"
               "                    resting, but for the deferred instruments' application windows:\n"
               "  --delivery-sections LIST  delivery applications taken, state 7, deferred opens and closes\n"
               "                    too (%s)\n"
               "  --middle-sections LIST    middle (neutral) applications taken, state 9 (%s)\n"
               "  --customers LIST  the customers and their passwords (demo01:demo1234,demo02:demo5678);\n"
               "                    demo01 and demo02 keep their funds, positions and storage\n"
               "  --code DIGITS     the code the verification picture shows (8341)\n"
               "  --fixing-sessions LIST  the fixing-price sessions, PROD@HH:MM:SS,... (%s)\n",
               simmarket::DefaultSections(), tradesrv::kDefaultDeliverySections, tradesrv::kDefaultMiddleSections,
               tradesrv::kDefaultFixingSessions);
}

}  // namespace

// Reads the options from left to right, checks the combined result, then runs the server. Exit
// status is 0 after help or once Run returns, 1 when Start fails and 2 for a bad command line.
// Options that set a market property also switch the exchange on, so --exchange needn't be given
// with them.
int main(int argc, char** argv) {
  tradesrv::Config cfg;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      Usage();
      return 0;
    }
    // Options without a value have to be handled before the value check below; otherwise they
    // would swallow the next argument, or be refused when they come last.
    if (a == "--exchange") {
      cfg.exchange = true;
      continue;
    }
    if (a == "--still") {
      cfg.exchange = true;
      cfg.exchangeCfg.still = true;
      continue;
    }
    if (i + 1 >= argc) {
      std::fprintf(stderr, "tradesrv: %s needs a value\n", a.c_str());
      Usage();
      return 2;
    }
    // Advancing i here makes the loop continue behind the value. The value is taken as it stands,
    // even with leading dashes: "--log --still" logs to a file named --still.
    std::string v = argv[++i];
    // A later option overwrites an earlier one: "--cert-dir c --server-key k" takes the key from k
    // and the certificate from c/client.crt, while the reverse order takes both from c.
    // --idle-timeout accepts fractions, 1.5 becoming 1500 ms.
    if (a == "--port") cfg.port = std::atoi(v.c_str());
    else if (a == "--port-file") cfg.portFile = v;
    else if (a == "--bind") cfg.bind = v;
    else if (a == "--control-port") cfg.control = true, cfg.controlPort = std::atoi(v.c_str());
    else if (a == "--control-port-file") cfg.controlPortFile = v;
    else if (a == "--data") cfg.dataDir = v;
    else if (a == "--log") cfg.logPath = v;
    else if (a == "--cert-dir") cfg.serverKey = v + "/server.key", cfg.clientCert = v + "/client.crt";
    else if (a == "--server-key") cfg.serverKey = v;
    else if (a == "--client-cert") cfg.clientCert = v;
    else if (a == "--des-key") cfg.desKey = v;
    else if (a == "--des-iv") cfg.desIv = v;
    else if (a == "--risk-id") cfg.riskId = v;
    else if (a == "--session-id") cfg.sessionId = v;
    else if (a == "--session-key") cfg.sessionKey = v;
    else if (a == "--reply") cfg.reply = v;
    else if (a == "--idle-timeout") cfg.idleMs = static_cast<int>(std::atof(v.c_str()) * 1000);
    else if (a == "--blogin") cfg.blogin = v;
    else if (a == "--busers") {
      // Empty pieces are dropped, and a repeated --busers adds to the earlier names.
      for (auto& u : tradesrv::SplitGbk(v, ','))
        if (!u.empty()) cfg.busers.insert(u);
    } else if (a == "--fault") cfg.faults.push_back(v);
    else if (a == "--seed") cfg.exchange = true, cfg.exchangeCfg.seed = std::strtoull(v.c_str(), nullptr, 10);
    else if (a == "--tick-rate") cfg.exchange = true, cfg.tickRate = std::atof(v.c_str());
    else if (a == "--sections") {
      // Parsed only to refuse a bad list at startup; the result is dropped and the configuration
      // keeps the text.
      std::vector<simmarket::Section> sections;
      if (!simmarket::ParseSections(v, &sections)) {
        std::fprintf(stderr, "tradesrv: --sections HHMM-HHMM,... (%s)\n", v.c_str());
        return 2;
      }
      cfg.exchange = true, cfg.exchangeCfg.sections = v;
    } else if (a == "--delivery-sections" || a == "--middle-sections") {
      std::vector<simmarket::Section> sections;
      if (!simmarket::ParseSections(v, &sections)) {
        std::fprintf(stderr, "tradesrv: %s HHMM-HHMM,... (%s)\n", a.c_str(), v.c_str());
        return 2;
      }
      // Both options share the check above; the conditional below picks which field receives the
      // text.
      cfg.exchange = true;
      (a == "--delivery-sections" ? cfg.exchangeCfg.deliverySections : cfg.exchangeCfg.middleSections) = v;
    } else if (a == "--customers") {
      if (!tradesrv::ParseCustomers(v, &cfg.exchangeCfg.customers)) {
        std::fprintf(stderr, "tradesrv: --customers ID:PASSWORD,...\n");
        return 2;
      }
      cfg.exchange = true;
    } else if (a == "--code") cfg.exchange = true, cfg.exchangeCfg.code = v;
    else if (a == "--fixing-sessions") {
      // A temporary desk tries the list, so its format is defined in SetSessions alone; the text
      // itself is passed on.
      if (!tradesrv::FixingDesk().SetSessions(v)) {
        std::fprintf(stderr, "tradesrv: --fixing-sessions PROD@HH:MM:SS,... (%s)\n", v.c_str());
        return 2;
      }
      cfg.exchange = true, cfg.fixingSessions = v;
    } else {
      std::fprintf(stderr, "tradesrv: unknown option %s\n", a.c_str());
      Usage();
      return 2;
    }
  }
  // Checked after the loop, so defaults are covered too and option order doesn't matter. Sizes are
  // in bytes, and apply even when --reply is plain.
  if (cfg.desKey.size() != 24 || cfg.desIv.size() != 8) {
    std::fprintf(stderr, "tradesrv: --des-key needs 24 bytes and --des-iv 8\n");
    return 2;
  }
  if (cfg.reply != "plain" && cfg.reply != "gzip" && cfg.reply != "des" && cfg.reply != "des3") {
    std::fprintf(stderr, "tradesrv: --reply plain|gzip|des|des3\n");
    return 2;
  }
  if (cfg.blogin != "accept" && cfg.blogin != "refuse" && cfg.blogin != "silent" && cfg.blogin != "close") {
    std::fprintf(stderr, "tradesrv: --blogin accept|refuse|silent|close\n");
    return 2;
  }
  // atof yields 0 for text that is no number, so "--tick-rate abc" is refused here along with 0
  // and negative rates.
  if (cfg.tickRate <= 0) {
    std::fprintf(stderr, "tradesrv: --tick-rate needs a positive number\n");
    return 2;
  }
  // Done after parsing, so the demo customers stand in only when none were given and never mix
  // with a given list.
  if (cfg.exchangeCfg.customers.empty()) cfg.exchangeCfg.customers = tradesrv::DemoCustomers();
  // Without this, writing to a connection the peer has closed could kill the process; now the
  // write fails with EPIPE instead.
  signal(SIGPIPE, SIG_IGN);
  // The empty braces zero sa_flags, so SA_RESTART is off and a blocking call interrupted by the
  // signal can return with EINTR.
  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGINT, &sa, nullptr);
  tradesrv::Server srv(cfg);
  if (!srv.Start()) return 1;
  srv.Run();
  return 0;
}
