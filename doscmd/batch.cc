// The batch files: reading one whole, running its lines with their parameters, and the
// built-ins that only mean something inside one (CALL, GOTO, SHIFT, PAUSE).
#include "doscmd/interpreter.h"

#include <algorithm>

#include "doscmd/parse.h"
#include "platform/dos/dos_path.h"
#include "platform/dos/dos_text.h"
#include "platform/dos/program_guard.h"
#include "platform/host/dos_error.h"
#include "platform/host/host_env.h"

namespace doscmd {

void Interpreter::RunBatch(const std::string& dosPath, const std::vector<std::string>& params,
                           bool viaCall) {
  Batch batch;
  batch.params = params;
  batch.called = viaCall;
  dos::TextReader reader;
  int error = dos::OpenText(reader, dosPath);
  if (error) {
    Say(Console(), "Batch file missing");
    errorlevel_ = error;
    return;
  }
  // Under the name of the step's batch file only the file Morvel wrote there runs: the
  // area's owner may have put another in its place.
  if (dos::IsStepBatch(dos::ResolveHost(dosPath)) && !dos::IsStepBatchFile(reader.file.fd)) {
    dos::CloseUnwritten(reader.file);
    Say(Console(), "Batch file replaced: not run");
    errorlevel_ = dos::kAccessDenied;
    return;
  }
  std::string line;
  while (dos::NextLine(reader, &line, &error)) batch.lines.push_back(line);
  dos::CloseUnwritten(reader.file);
  bool outermost = batches_.empty();
  bool echoBefore = echo_;
  batches_.push_back(&batch);
  while (batch.next < batch.lines.size() && !batch.end && !exiting_)
    RunBatchLine(batch, batch.lines[batch.next++]);
  batches_.pop_back();
  if (outermost) echo_ = echoBefore;
}

void Interpreter::RunBatchLine(Batch& batch, const std::string& line) {
  // After SHIFT, %0 is what %1 was, and so on.
  size_t from = std::min(batch.shift, batch.params.size());
  std::vector<std::string> params(batch.params.begin() + static_cast<long>(from),
                                  batch.params.end());
  std::string text = ExpandBatchLine(line, params, [](const std::string& name) {
    return dos::GetEnv(name);
  });
  std::string trimmed = Trim(text);
  if (trimmed.empty() || trimmed[0] == ':') return;
  if (echo_ && trimmed[0] != '@') Put(Console().out, Prompt() + trimmed + kCrLf);
  RunLine(text);
}

namespace {

// Whether a batch line that is still to run does nothing anyone sees (given the echo and
// the console as they will be then, which it may change): a blank line, a label, a
// remark, "ctty nul" or "ctty con", "echo off" or "echo on", none of them echoed on the
// console, with no redirection (which would make its file) and no parameter or variable.
bool Unseen(const std::string& line, bool* echo, bool* muted) {
  if (line.find('%') != std::string::npos) return false;
  std::string trimmed = Trim(line);
  if (trimmed.empty() || trimmed[0] == ':') return true;
  if (*echo && trimmed[0] != '@' && !*muted) return false;
  bool silent;
  std::string command, word, rest;
  Redirection redirection;
  if (!SplitRedirections(StripAt(trimmed, &silent), &command, &redirection) ||
      !redirection.in.empty() || !redirection.out.empty())
    return false;
  if (Trim(command).empty()) return true;
  SplitCommand(command, &word, &rest);
  std::string setting = Trim(rest);
  bool named = !rest.empty() && (rest[0] == ' ' || rest[0] == '\t');
  if (EqualNoCase(word, "REM")) return true;
  if (EqualNoCase(word, "CTTY") && (DeviceName(rest) == "CON" || DeviceName(rest) == "NUL")) {
    *muted = DeviceName(rest) == "NUL";
    return true;
  }
  if (EqualNoCase(word, "ECHO") && named && (EqualNoCase(setting, "ON") || EqualNoCase(setting, "OFF"))) {
    *echo = EqualNoCase(setting, "ON");
    return true;
  }
  return false;
}

}  // namespace

bool Interpreter::NothingAfter() const {
  if (handover_ < 0 || exiting_) return false;
  bool echo = echo_, muted = muted_;
  // The innermost batch file goes on with its lines; the one that started it goes on
  // with its own only when it CALLed it (else the batch file took its place).
  bool goesOn = true;
  for (size_t level = batches_.size(); level-- > 0;) {
    const Batch& batch = *batches_[level];
    if (goesOn && !batch.end)
      for (size_t i = batch.next; i < batch.lines.size(); ++i)
        if (!Unseen(batch.lines[i], &echo, &muted)) return false;
    goesOn = batch.called;
  }
  return true;
}

void Interpreter::Call(const std::string& rest, const Streams& io) { Execute(rest, io, true); }

void Interpreter::Goto(const std::string& rest, const Streams& io) {
  if (batches_.empty()) return;
  Batch& batch = *batches_.back();
  std::string label = Trim(rest);
  if (!label.empty() && label[0] == ':') label.erase(0, 1);
  label = label.substr(0, label.find_first_of(" \t"));
  for (size_t i = 0; i < batch.lines.size(); ++i) {
    std::string line = Trim(batch.lines[i]);
    if (line.empty() || line[0] != ':') continue;
    std::string name = Trim(line.substr(1));
    name = name.substr(0, name.find_first_of(" \t"));
    if (EqualNoCase(name, label)) {
      batch.next = i + 1;
      return;
    }
  }
  Say(Console(), "Label not found");
  batch.end = true;
}

void Interpreter::Shift(const std::string& rest, const Streams& io) {
  if (!batches_.empty()) ++batches_.back()->shift;
}

void Interpreter::Pause(const std::string& rest, const Streams& io) {
  Put(io.out, "Press any key to continue . . .");
  dos::DosFile in;
  in.fd = io.in;
  char c;
  size_t got;
  // Any key goes on, and so does the end of the input or a failed read.
  static_cast<void>(dos::Read(in, &c, 1, &got));
  Put(io.out, kCrLf);
}

}  // namespace doscmd
