// The built-ins that work on the interpreter itself: its echo, its environment, its
// console, its end and its conditions.
#include "doscmd/interpreter.h"

#include <string>

#include "doscmd/file_names.h"
#include "doscmd/parse.h"
#include "platform/dos/dos_host.h"
#include "platform/host/host_env.h"
#include "platform/host/letters.h"

namespace doscmd {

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

}  // namespace doscmd
