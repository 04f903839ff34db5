// One upload's files scanned three ways with the one-line EICAR database: clamscan started
// for it (what every archive cost before), and a resident clamd, given each file as an
// open descriptor over its UNIX socket or streamed over loopback TCP.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "clamd/clamd_client.h"
#include "platform/dos/dos_exec.h"
#include "platform/host/host_daemon.h"
#include "tests/test_daemon.h"

namespace fs = std::filesystem;

namespace {

struct Setup {
  std::string dir;
  e2e::TestDaemon local, tcp;
  bool ok = false;
  Setup() {
    std::string error;
    if (!e2e::ClamdInstalled() || !host::MakePrivateDir("scan-bench-", &dir, &error)) return;
    fs::create_directories(dir + "/db");
    fs::copy_file(MORVEL_SOURCE_DIR "/dosbin/eicar.ndb", dir + "/db/eicar.ndb");
    fs::create_directories(dir + "/upload");
    std::mt19937 rng(1);
    for (int i = 0; i < 30; ++i) {
      std::string data(800 + rng() % 2000, '\0');
      for (auto& c : data) c = static_cast<char>(rng());
      std::ofstream(dir + "/upload/FILE" + std::to_string(i) + ".BIN", std::ios::binary) << data;
    }
    ok = local.Start(dir + "/local", dir + "/db", false, "", &error) &&
         tcp.Start(dir + "/tcp", dir + "/db", true, "", &error);
  }
  ~Setup() {
    local.Kill();
    tcp.Kill();
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

Setup& Shared() {
  static Setup setup;
  return setup;
}

void Daemon(benchmark::State& state, const std::string& text) {
  if (!Shared().ok) return state.SkipWithError("clamd did not start");
  clamd::Address address;
  clamd::ParseAddress(text, &address);
  for (auto _ : state)
    if (clamd::ScanPaths(address, {Shared().dir + "/upload"}, [](const std::string&) {}) != 0)
      return state.SkipWithError("the scan failed");
}

void BM_Clamscan(benchmark::State& state) {
  if (!Shared().ok) return state.SkipWithError("clamd did not start");
  std::vector<std::string> argv{"clamscan", "--quiet", "-r", "-d", Shared().dir + "/db/eicar.ndb",
                                Shared().dir + "/upload"};
  for (auto _ : state)
    if (dos::ExecHost("/usr/bin/clamscan", argv).status != 0) return state.SkipWithError("clamscan failed");
}
void BM_DaemonPassed(benchmark::State& state) { Daemon(state, Shared().local.address); }
void BM_DaemonStreamed(benchmark::State& state) { Daemon(state, Shared().tcp.address); }

}  // namespace

BENCHMARK(BM_Clamscan)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DaemonPassed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DaemonStreamed)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
