// The command interpreter: one line at a time, from "/c", a batch file or a person.
#pragma once
#include <string>
#include <vector>

#include "doscmd/streams.h"
#include "platform/dos/dos_file.h"

namespace doscmd {

class Interpreter {
 public:
  Interpreter();
  ~Interpreter();

  // One line as typed: '@', redirections, then the command.
  void RunLine(const std::string& line);
  // Reads lines from the console and runs them until "exit" or the end of the input.
  void RunInteractive();

  int errorlevel() const { return errorlevel_; }
  bool exiting() const { return exiting_; }

  // The interpreter ends once its line is done: a program that is the last thing it
  // does takes over its process (platform/host/handover.h), told on `handoverFd`.
  void HandOverLastProgram(int handoverFd) { handover_ = handoverFd; }

 private:
  struct Batch {
    std::vector<std::string> lines;
    size_t next = 0;
    std::vector<std::string> params;  // %0 first
    size_t shift = 0;
    bool end = false;
    bool called = false;  // by CALL: the batch file that called it goes on afterwards
  };

  // A built-in command: a file command gets its arguments as DOS splits them and
  // answers the errorlevel it sets; any other gets the rest of the line as typed.
  struct Builtin {
    const char* name;
    int (*fileCommand)(const std::vector<std::string>& args, const Streams& io);
    void (Interpreter::*lineCommand)(const std::string& rest, const Streams& io);
  };
  static const Builtin* FindBuiltin(const std::string& word);

  Streams Console() const;
  std::string Prompt() const;

  void Execute(const std::string& command, const Streams& io, bool viaCall = false);
  bool OpenRedirections(const struct Redirection& r, Streams* io, std::vector<dos::DosFile>* opened);
  void RunProgram(const std::string& word, const std::string& rest, const Streams& io,
                  bool viaCall);

  // Batch files (batch.cc).
  void RunBatch(const std::string& dosPath, const std::vector<std::string>& params, bool viaCall);
  void RunBatchLine(Batch& batch, const std::string& line);
  void Call(const std::string& rest, const Streams& io);
  void Goto(const std::string& rest, const Streams& io);
  void Shift(const std::string& rest, const Streams& io);
  void Pause(const std::string& rest, const Streams& io);
  // Whether nothing that anyone could see is left to do once the command at hand has
  // ended: it is the line's last, and the batch lines left to run (of this batch file and
  // of those that called it) only set the echo or the console, unseen.
  bool NothingAfter() const;

  // The built-ins that work on the interpreter itself (line_commands.cc).
  void Rem(const std::string& rest, const Streams& io);
  void Echo(const std::string& rest, const Streams& io);
  void Set(const std::string& rest, const Streams& io);
  void Ctty(const std::string& rest, const Streams& io);
  void Cls(const std::string& rest, const Streams& io);
  void Exit(const std::string& rest, const Streams& io);
  void If(const std::string& rest, const Streams& io);

  dos::DosFile nulIn_, nulOut_;
  bool muted_ = false;  // after "ctty NUL"
  bool echo_ = true;
  int errorlevel_ = 0;
  bool exiting_ = false;
  int handover_ = -1;
  std::vector<Batch*> batches_;
};

}  // namespace doscmd
