#include "doscmd/interpreter.h"

#include <algorithm>
#include <cstdlib>

#include "doscmd/attrib.h"
#include "doscmd/copy.h"
#include "doscmd/file_commands.h"
#include "doscmd/file_names.h"
#include "doscmd/parse.h"
#include "doscmd/search.h"
#include "platform/dos_env.h"
#include "platform/dos_error.h"
#include "platform/dos_exec.h"
#include "platform/dos_host.h"
#include "platform/dos_path.h"
#include "platform/dos_text.h"

namespace doscmd {

namespace {

std::string StripAt(const std::string& line, bool* silent) {
  size_t i = 0;
  *silent = false;
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '@')) {
    if (line[i] == '@') *silent = true;
    ++i;
  }
  return line.substr(i);
}

}  // namespace

Interpreter::Interpreter() {}

Interpreter::~Interpreter() {
  if (nulIn_.fd >= 0) dos::Close(nulIn_);
  if (nulOut_.fd >= 0) dos::Close(nulOut_);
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
  for (auto& file : opened) dos::Close(file);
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
        if (file.fd >= 0) dos::Close(file);
        for (auto& f : *opened) dos::Close(f);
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
    RunBatch(program.dos, params);
    // Without CALL a batch file started from a batch file takes its place.
    if (!viaCall && !batches_.empty()) batches_.back()->end = true;
    return;
  }
  std::vector<std::string> argv = {program.host};
  if (program.kind == Program::kHost) args = HostArguments(args);
  argv.insert(argv.end(), args.begin(), args.end());
  auto fd = [](int given, int standard) { return given == standard ? -1 : given; };
  dos::ExecResult result =
      dos::ExecHost(program.host, argv, fd(io.in, 0), fd(io.out, 1), fd(io.err, 2));
  if (result.startError) {
    Say(Console(), "Bad command or file name");
    errorlevel_ = result.startError;
    return;
  }
  int code = result.status & 0xFF;
  errorlevel_ = (result.status >> 8) ? (128 + code) & 0xFF : code;
  if ((result.status >> 8) && errorlevel_ == 0) errorlevel_ = 1;
}

void Interpreter::RunBatch(const std::string& dosPath, const std::vector<std::string>& params) {
  Batch batch;
  batch.params = params;
  dos::TextReader reader;
  int error = dos::OpenText(reader, dosPath);
  if (error) {
    Say(Console(), "Batch file missing");
    errorlevel_ = error;
    return;
  }
  std::string line;
  while (dos::NextLine(reader, &line, &error)) batch.lines.push_back(line);
  dos::CloseText(reader);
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

void Interpreter::Rem(const std::string& rest, const Streams& io) {}

void Interpreter::Echo(const std::string& rest, const Streams& io) {
  std::string word = Trim(rest);
  if (rest.empty() || word.empty()) {
    if (rest.empty() || rest[0] == ' ' || rest[0] == '\t')
      Put(io.out, std::string("ECHO is ") + (echo_ ? "on" : "off") + kCrLf);
    else
      Put(io.out, kCrLf);  // "echo." and friends: an empty line
    return;
  }
  if (rest[0] == ' ' || rest[0] == '\t') {
    if (EqualNoCase(word, "ON")) { echo_ = true; return; }
    if (EqualNoCase(word, "OFF")) { echo_ = false; return; }
  }
  Put(io.out, rest.substr(1) + kCrLf);
}

void Interpreter::Set(const std::string& rest, const Streams& io) {
  std::string text = Trim(rest);
  size_t eq = text.find('=');
  if (eq == std::string::npos) {
    std::string prefix = dos::UpperCase(text);
    bool any = false;
    for (const std::string& entry : dos::Environment()) {
      if (dos::UpperCase(entry).compare(0, prefix.size(), prefix) != 0) continue;
      Put(io.out, entry + kCrLf);
      any = true;
    }
    if (!any && !prefix.empty()) Say(Console(), "Environment variable " + text + " not defined");
    return;
  }
  std::string name = dos::UpperCase(Trim(text.substr(0, eq)));
  if (name.empty()) {
    Say(Console(), "Syntax error");
    return;
  }
  dos::SetEnv(name, text.substr(eq + 1));
}

void Interpreter::Ctty(const std::string& rest, const Streams& io) {
  std::string device = DeviceName(rest);
  if (device.empty()) {
    Say(Console(), "Invalid device");
    return;
  }
  if (device == "CON") {
    muted_ = false;
    return;
  }
  if (nulIn_.fd < 0 && dos::OpenNul(nulIn_, false) != 0) return;
  if (nulOut_.fd < 0 && dos::OpenNul(nulOut_, true) != 0) return;
  muted_ = true;
}

void Interpreter::Cls(const std::string& rest, const Streams& io) {
  dos::DosFile out;
  out.fd = io.out;
  if (dos::IsTerminal(out)) Put(io.out, "\x1b[H\x1b[2J");
}

void Interpreter::Exit(const std::string& rest, const Streams& io) {
  std::string code = Trim(rest);
  if (!code.empty() && code.find_first_not_of("0123456789") == std::string::npos)
    errorlevel_ = std::stoi(code.substr(0, 9)) & 0xFF;
  exiting_ = true;
}

void Interpreter::If(const std::string& rest, const Streams& io) {
  std::string text = Trim(rest);
  auto nextWord = [](std::string& s) {
    s = Trim(s);
    size_t end = s.find_first_of(" \t");
    std::string w = s.substr(0, end);
    s = end == std::string::npos ? "" : s.substr(end);
    return w;
  };
  bool negate = false;
  std::string probe = text;
  std::string word = nextWord(probe);
  if (EqualNoCase(word, "NOT")) {
    negate = true;
    text = probe;
    probe = text;
    word = nextWord(probe);
  }
  bool condition;
  if (EqualNoCase(word, "ERRORLEVEL")) {
    std::string number = nextWord(probe);
    condition = errorlevel_ >= std::atoi(number.c_str());
    text = probe;
  } else if (EqualNoCase(word, "EXIST")) {
    std::string fileSpec = nextWord(probe);
    std::vector<Match> matches;
    condition = ExpandSpec(fileSpec, 0, &matches) == 0;
    text = probe;
  } else {
    size_t eq = text.find("==");
    if (eq == std::string::npos) {
      Say(Console(), "Syntax error");
      return;
    }
    std::string left = Trim(text.substr(0, eq));
    std::string after = text.substr(eq + 2);
    std::string right = nextWord(after);
    condition = left == right;
    text = after;
  }
  if (condition != negate) Execute(text, io);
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
  dos::Read(in, &c, 1, &got);
  Put(io.out, kCrLf);
}

}  // namespace doscmd
