// morvel: converts the archives of a bulletin board's file area into one format.
#include "platform/dos_env.h"
#include "platform/dos_error.h"
#include "platform/dos_path.h"
#include "platform/screen.h"
#include "platform/speaker.h"
#include "run/startup.h"
#include "scanning/scan_ahead.h"
#include "scanning/scan_daemon.h"

int main(int argc, char** argv) {
  dos::SetCommandLine(argc, argv);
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
  return code & 0xFF;
}
