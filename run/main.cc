// morvel: converts the archives of a bulletin board's file area into one format.
#include <cstdio>

#include "ground/state.h"
#include "platform/console/screen.h"
#include "platform/console/speaker.h"
#include "platform/dos/dos_env.h"
#include "platform/dos/dos_path.h"
#include "platform/host/dos_error.h"
#include "platform/host/process_control.h"
#include "run/host_options.h"
#include "run/startup.h"
#include "run/summary.h"
#include "scanning/scan_ahead.h"
#include "scanning/scan_daemon.h"

int main(int argc, char** argv) {
  dos::KeepChildStatus();
  morvel::HostOptions options = morvel::ReadHostOptions(argc, argv);
  if (options.version) {
    std::puts(morvel::VersionLine().c_str());
    return 0;
  }
  morvel::SummaryStart summary = morvel::StartSummary(options.summaryPath);
  dos::SetCommandLine(static_cast<int>(options.rest.size()), options.rest.data());
  morvel::S.DryRun = options.dryRun;
  screen::Init();
  speaker::Init(screen::ShownLive());
  int code;
  try {
    code = morvel::RunMorvel();
  } catch (const dos::ProgramExit& exit) {
    code = exit.code;
  }
  morvel::StopScanAhead();
  morvel::StopScanDaemon();
  speaker::Flush();
  screen::Finish();
  if (!options.summaryPath.empty() && !morvel::S.DryRun)
    morvel::WriteSummary(summary, code & 0xFF);
  return code & 0xFF;
}
