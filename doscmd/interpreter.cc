#include "doscmd/interpreter.h"

#include "doscmd/attrib.h"
#include "doscmd/copy.h"
#include "doscmd/file_commands.h"
#include "doscmd/file_names.h"
#include "doscmd/parse.h"
#include "doscmd/search.h"
#include "platform/dos/dos_exec.h"
#include "platform/dos/dos_host.h"
#include "platform/dos/dos_path.h"
#include "platform/host/dos_error.h"
#include "platform/host/letters.h"

namespace doscmd {

Interpreter::Interpreter() {}

Interpreter::~Interpreter() {
  dos::CloseUnwritten(nulIn_);
  dos::CloseUnwritten(nulOut_);
}

// One table of the built-ins: every name a command goes by, and what runs it.
const Interpreter::Builtin* Interpreter::FindBuiltin(const std::string& word) {
  static const Builtin kBuiltins[] = {
      {"REM", nullptr, &Interpreter::Rem},
      {"ECHO", nullptr, &Interpreter::Echo},
      {"CTTY", nullptr, &Interpreter::Ctty},
      {"SET", nullptr, &Interpreter::Set},
      {"CLS", nullptr, &Interpreter::Cls},
      {"EXIT", nullptr, &Interpreter::Exit},
      {"COPY", &Copy, nullptr},
      {"DEL", &Del, nullptr},
      {"ERASE", &Del, nullptr},
      {"ATTRIB", &Attrib, nullptr},
      {"CD", &ChDir, nullptr},
      {"CHDIR", &ChDir, nullptr},
      {"MD", &MkDir, nullptr},
      {"MKDIR", &MkDir, nullptr},
      {"RD", &RmDir, nullptr},
      {"RMDIR", &RmDir, nullptr},
      {"REN", &Ren, nullptr},
      {"RENAME", &Ren, nullptr},
      {"TYPE", &Type, nullptr},
      {"IF", nullptr, &Interpreter::If},
      {"CALL", nullptr, &Interpreter::Call},
      {"GOTO", nullptr, &Interpreter::Goto},
      {"SHIFT", nullptr, &Interpreter::Shift},
      {"PAUSE", nullptr, &Interpreter::Pause},
  };
  std::string upper = dos::UpperCase(word);
  for (const Builtin& builtin : kBuiltins)
    if (upper == builtin.name) return &builtin;
  return nullptr;
}

Streams Interpreter::Console() const {
  if (!muted_) return Streams{};
  return Streams{nulIn_.fd, nulOut_.fd, nulOut_.fd, nulOut_.fd};
}

std::string Interpreter::Prompt() const { return dos::CurrentDir() + ">"; }

void Interpreter::RunLine(const std::string& line) {
  bool silent;
  std::string text = StripAt(line, &silent);
  if (Trim(text).empty()) return;
  std::string command;
  Redirection redirection;
  if (!SplitRedirections(text, &command, &redirection)) {
    Say(Console(), "Syntax error");
    return;
  }
  Streams io = Console();
  std::vector<dos::DosFile> opened;
  if (OpenRedirections(redirection, &io, &opened)) Execute(command, io);
  // The command has ended and its exit code stands, as on DOS, whatever a close says.
  for (auto& file : opened) static_cast<void>(dos::Close(file));
}

bool Interpreter::OpenRedirections(const Redirection& r, Streams* io,
                                   std::vector<dos::DosFile>* opened) {
  Streams console = Console();
  if (!r.in.empty()) {
    std::string device = DeviceName(r.in);
    if (device == "CON") {
      io->in = console.in;
    } else {
      dos::DosFile file;
      int error = device == "NUL" ? dos::OpenNul(file, false) : dos::OpenRead(file, r.in);
      if (error) {
        Say(console, error == dos::kFileNotFound || error == dos::kPathNotFound
                         ? "File not found"
                         : ErrorText(error));
        errorlevel_ = error;
        return false;
      }
      opened->push_back(file);
      io->in = file.fd;
    }
  }
  if (!r.out.empty()) {
    std::string device = DeviceName(r.out);
    if (device == "CON") {
      io->out = console.out;
    } else {
      dos::DosFile file;
      int error;
      if (device == "NUL") {
        error = dos::OpenNul(file, true);
      } else if (r.append) {
        error = dos::OpenReadWrite(file, r.out);
        if (error == dos::kFileNotFound) error = dos::Create(file, r.out);
        else if (error == 0) error = dos::SeekEnd(file);
      } else {
        error = dos::Create(file, r.out);
      }
      if (error) {
        dos::CloseUnwritten(file);
        for (auto& f : *opened) dos::CloseUnwritten(f);
        opened->clear();
        Say(console, error == dos::kAccessDenied ? "Access denied" : "File creation error");
        errorlevel_ = error;
        return false;
      }
      opened->push_back(file);
      io->out = file.fd;
    }
  }
  return true;
}

void Interpreter::Execute(const std::string& command, const Streams& io, bool viaCall) {
  std::string word, rest;
  SplitCommand(command, &word, &rest);
  if (word.empty()) return;
  if (word.size() == 2 && word[1] == ':' && Trim(rest).empty()) {
    std::string root = word + "\\";
    if (dos::ChangeDir(root)) Say(Console(), "Invalid drive");
    return;
  }
  const Builtin* builtin = FindBuiltin(word);
  if (!builtin) return RunProgram(word, rest, io, viaCall);
  if (builtin->fileCommand) errorlevel_ = builtin->fileCommand(SplitArgs(rest), io);
  else (this->*builtin->lineCommand)(rest, io);
}

void Interpreter::RunProgram(const std::string& word, const std::string& rest, const Streams& io,
                             bool viaCall) {
  Program program = FindProgram(word);
  std::vector<std::string> args = SplitArgs(rest);
  if (program.kind == Program::kNone) {
    Say(Console(), "Bad command or file name");
    errorlevel_ = dos::kFileNotFound;
    return;
  }
  if (program.kind == Program::kBatch) {
    std::vector<std::string> params = {word};
    params.insert(params.end(), args.begin(), args.end());
    RunBatch(program.dos, params, viaCall);
    // Without CALL a batch file started from a batch file takes its place.
    if (!viaCall && !batches_.empty()) batches_.back()->end = true;
    return;
  }
  std::vector<std::string> argv = {program.host};
  if (program.kind == Program::kHost) args = HostArguments(args);
  argv.insert(argv.end(), args.begin(), args.end());
  auto fd = [](int given, int standard) { return given == standard ? -1 : given; };
  // With nothing left to do afterwards the interpreter does not wait for the program: the
  // program takes its process, and with it the exit status the interpreter would end with.
  dos::ExecResult result =
      NothingAfter() ? dos::ExecInPlace(program.host, argv, fd(io.in, 0), fd(io.out, 1), fd(io.err, 2), handover_)
                     : dos::ExecHost(program.host, argv, fd(io.in, 0), fd(io.out, 1), fd(io.err, 2));
  if (result.startError) {
    Say(Console(), "Bad command or file name");
    errorlevel_ = result.startError;
    return;
  }
  errorlevel_ = dos::PassedOnExitCode(result.status);
}

void Interpreter::RunInteractive() {
  while (!exiting_) {
    if (echo_) Put(Console().out, Prompt());
    dos::DosFile in;
    in.fd = Console().in;
    std::string line;
    bool any = false;
    for (;;) {
      char c;
      size_t got = 0;
      if (dos::Read(in, &c, 1, &got) != 0 || got == 0) break;
      any = true;
      if (c == '\n') break;
      if (c != '\r') line += c;
    }
    if (!any) {
      if (echo_) Put(Console().out, kCrLf);
      return;
    }
    RunLine(line);
  }
}

}  // namespace doscmd
