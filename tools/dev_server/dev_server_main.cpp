// dev_server: a local game server for development and tests.
//
//   dev_server --content DIR [--port N] [--state FILE] [--faults FILE] [--log]
//
// Serves "/oauth", "/api" and "/content/" on 127.0.0.1; the first line on
// stdout is "listening http://127.0.0.1:PORT". SIGINT or SIGTERM stops it
// after the state file has been written.

#include <CLI/CLI.hpp>

#include <csignal>
#include <cstdio>
#include <iostream>

#include <pthread.h>

#include "tools/dev_server/dev_server.h"

int main(int argc, char** argv) {
  CLI::App app{"Local game server for development and tests"};
  kestrova::tools::DevServerOptions options;
  int port = 0;
  std::string faultsFile;
  app.add_option("--content", options.contentDir, "content folder to serve")->required();
  app.add_option("--port", port, "port on 127.0.0.1 (0: any free one)");
  app.add_option("--state", options.stateFile, "JSON file keeping the account across runs");
  app.add_option("--faults", faultsFile, "JSON list of fault rules");
  app.add_flag("--log", options.logRequests, "one line per API request on stderr");
  CLI11_PARSE(app, argc, argv);

  if (!faultsFile.empty()) {
    auto faults = kestrova::tools::FaultRules::Load(faultsFile);
    if (!faults) {
      std::cerr << faults.error() << "\n";
      return 2;
    }
    options.faults = std::move(*faults);
  }
  // The signals are taken by sigwait below, never by a server thread.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  auto server = kestrova::tools::DevServer::Create(std::move(options));
  if (!server) {
    std::cerr << server.error() << "\n";
    return 2;
  }
  if (!(*server)->Start(port)) {
    std::cerr << "cannot listen on 127.0.0.1:" << port << "\n";
    return 1;
  }
  std::printf("listening %s\n", (*server)->Origin().c_str());
  std::fflush(stdout);
  int signal = 0;
  sigwait(&stopSignals, &signal);
  (*server)->Stop();
  std::cerr << "stopped\n";
  return 0;
}
