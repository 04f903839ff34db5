// Running external programs through the command interpreter, and what every archiver
// driver shares: batch files, the fatal stop, the exit-code alert, the console mute,
// and the moves into and out of the work directory.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace morvel {

struct CommandResult {
  int StartError = 0;     // 0 when the interpreter ran, else the DOS error of the start
  uint16_t ExitCode = 0;  // low byte the code, high byte how the program ended
};

// What DOS takes: a command tail of 126 characters, a batch line of 127.
constexpr size_t kTailLimit = 126;
constexpr size_t kBatchLineLimit = 127;

// No program that lies in the area runs: `stepBatch` names the one batch file the step
// wrote for this tail, the only one there that may ("" for none). A tail that DOS would
// cut is never run, nor any after S.StepRefused is set: nothing runs and both numbers are 0.
[[nodiscard]] CommandResult RunCommand(const std::string& tail, const std::string& stepBatch = "");
// The area's directories as RunCommand tells them to the interpreter.
std::vector<std::string> AreaDirs();
// Refuses the step for the archive in hand: S.StepRefused set, a problem entry saying
// `what` is too long and how to shorten `text` to `limit`, and the status line.
void RefuseForLength(const std::string& what, const std::string& text, size_t limit);
// False, with S.StepRefused set, a problem entry and the status line saying which command,
// its length and how to shorten it, when `command` is longer than the `limit` that
// `holder` allows.
bool FitsDos(const std::string& command, size_t limit, const std::string& holder = "DOS");
// A four-line batch file in the current directory; a failure stops the program. A command
// line that DOS would cut is written but refuses the step (FitsDos).
void WriteBatchFile(const std::string& name, const std::string& command,
                    const std::string& consoleLine);
[[noreturn]] void DriverAbort(const std::string& leadText, int startError);
void ExitCodeAlert(uint16_t code, bool tone, int pauseMs);
void MuteConsoleOutput();
void RestoreConsoleOutput();
bool ConsoleMuted();
void EnterWorkDir();
// `asMessage`: a failure shows the red directory-change message, else the error text.
void ReturnToArchiveDir(bool asMessage);
void ClearWorkDir();
// Deletes a file the program wrote itself; a failure stops the program.
void EraseOwnFile(const std::string& name);

}  // namespace morvel
