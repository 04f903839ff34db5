// The command interpreter: one line at a time, from "/c", a batch file or a person.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/dos_file.h"
#include "platform/dos_find.h"

namespace doscmd {

// The standard streams of one command, host descriptors.
struct Streams {
  int in = 0, out = 1, err = 2;
};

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

 private:
  struct Batch {
    std::vector<std::string> lines;
    size_t next = 0;
    std::vector<std::string> params;  // %0 first
    size_t shift = 0;
    bool end = false;
  };

  struct Source {
    std::string dos;       // "" for a device
    std::string hostName;  // the host's own spelling of the name
    uint32_t time = 0;
    std::string device;  // "CON" or "NUL" for a device
  };

  Streams Console() const;
  void Say(const std::string& text) const;  // the interpreter's own message, on the console
  void Put(int fd, const std::string& text) const;
  std::string Prompt() const;

  void Execute(const std::string& command, const Streams& io, bool viaCall = false);
  bool OpenRedirections(const struct Redirection& r, Streams* io, std::vector<dos::DosFile>* opened);
  void RunProgram(const std::string& word, const std::string& rest, const Streams& io,
                  bool viaCall);
  void RunBatch(const std::string& dosPath, const std::vector<std::string>& params);
  void RunBatchLine(Batch& batch, const std::string& line);

  // Built-ins: each answers the errorlevel it sets.
  int Copy(const std::vector<std::string>& args, const Streams& io);
  int Del(const std::vector<std::string>& args, const Streams& io);
  int Attrib(const std::vector<std::string>& args, const Streams& io);
  int ChDir(const std::vector<std::string>& args, const Streams& io);
  int MkDir(const std::vector<std::string>& args, const Streams& io);
  int RmDir(const std::vector<std::string>& args, const Streams& io);
  int Ren(const std::vector<std::string>& args, const Streams& io);
  int Type(const std::vector<std::string>& args, const Streams& io);
  void Echo(const std::string& rest, const Streams& io);
  void Set(const std::string& rest, const Streams& io);
  void Ctty(const std::string& rest, const Streams& io);
  void If(const std::string& rest, const Streams& io);
  void Goto(const std::string& rest);

  // `targetHost`: the target resolved already, or "" to resolve it here.
  int CopyInto(const std::vector<Source>& sources, const std::string& target, bool keepTime,
               const Streams& io, std::string targetHost = "");
  int ReadSource(const Source& source, const Streams& io, dos::DosFile& out);
  int AttribWalk(const std::string& dir, const std::string& pattern, int setRO, bool recurse,
                 const Streams& io, int* matched);
  int AttribTree(const std::string& dir, const std::string& hostDir, const std::string& pattern,
                 int setRO, bool recurse, const Streams& io, int* matched);

  dos::DosFile nulIn_, nulOut_;
  bool muted_ = false;  // after "ctty NUL"
  bool echo_ = true;
  int errorlevel_ = 0;
  bool exiting_ = false;
  std::vector<Batch*> batches_;
};

// The message for a DOS error number ("File not found", "Access denied", ...).
std::string ErrorText(int error);

// Expands one file pattern: a directory or a pattern ending in '\' or ':' means all
// its files. 0 and the matches in name order, or the DOS error (2 none, 3 no directory).
struct Match {
  std::string dos;       // directory of the pattern + the entry's name
  std::string hostName;  // the host's own spelling of the name
  dos::DirEntry entry;
};
int ExpandSpec(const std::string& fileSpec, uint8_t mask, std::vector<Match>* matches);

}  // namespace doscmd
