#include "dosbin/command_line.h"

#include "platform/host/letters.h"

namespace dosbin {

namespace {

bool StartsWithAny(const std::string& text, const std::string& leads) {
  return !text.empty() && leads.find(text[0]) != std::string::npos;
}

}  // namespace

bool CommandLine::Has(const std::string& switchText) const {
  for (auto& s : switches)
    if (dos::UpperCase(s) == dos::UpperCase(switchText)) return true;
  return false;
}

std::string CommandLine::Value(const std::string& prefix, bool* found) const {
  if (found) *found = false;
  for (auto& s : switches) {
    if (s.size() >= prefix.size() && dos::UpperCase(s.substr(0, prefix.size())) == dos::UpperCase(prefix)) {
      if (found) *found = true;
      return s.substr(prefix.size());
    }
  }
  return "";
}

CommandLine SplitCommandLine(const std::string& program, const std::vector<std::string>& args,
                             const std::string& leads) {
  CommandLine line;
  line.program = program;
  for (auto& a : args) {
    if (a.empty()) continue;
    if (StartsWithAny(a, leads) && a.size() > 1) line.switches.push_back(a);
    else line.words.push_back(a);
  }
  return line;
}

std::string Personality(const std::string& argv0) {
  std::string name = argv0.substr(argv0.find_last_of("/\\") + 1);
  size_t dot = name.find('.');
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  return dos::UpperCase(name);
}

}  // namespace dosbin
