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

void OnSignal(int) { tradesrv::Server::StopFromSignal(); }

void Usage() {
  std::fprintf(stderr,
               "usage: tradesrv [--port N] [--port-file F] [--bind ADDR] [--control-port N]\n"
               "                [--control-port-file F] [--data DIR] [--log FILE] [--cert-dir DIR]\n"
               "                [--server-key F] [--client-cert F] [--des-key K] [--des-iv V]\n"
               "                [--risk-id ID] [--session-id ID] [--session-key K]\n"
               "                [--reply plain|gzip|des|des3] [--idle-timeout SEC]\n"
               "                [--blogin accept|refuse|silent|close] [--busers ID,ID]\n"
               "                [--fault \"MODE [ARG] [n=N] [code=C] [iface=I]\"]...\n");
}

}  // namespace

int main(int argc, char** argv) {
  tradesrv::Config cfg;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      Usage();
      return 0;
    }
    if (i + 1 >= argc) {
      std::fprintf(stderr, "tradesrv: %s needs a value\n", a.c_str());
      Usage();
      return 2;
    }
    std::string v = argv[++i];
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
      for (auto& u : tradesrv::SplitGbk(v, ','))
        if (!u.empty()) cfg.busers.insert(u);
    } else if (a == "--fault") cfg.faults.push_back(v);
    else {
      std::fprintf(stderr, "tradesrv: unknown option %s\n", a.c_str());
      Usage();
      return 2;
    }
  }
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
  signal(SIGPIPE, SIG_IGN);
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
