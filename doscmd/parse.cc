#include "doscmd/parse.h"

#include <cctype>

#include "platform/host/host_env.h"
#include "platform/host/letters.h"

namespace doscmd {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::string Trim(const std::string& text) {
  size_t start = 0, end = text.size();
  while (start < end && IsBlank(text[start])) ++start;
  while (end > start && IsBlank(text[end - 1])) --end;
  return text.substr(start, end - start);
}

std::string StripAt(const std::string& line, bool* silent) {
  size_t i = 0;
  *silent = false;
  while (i < line.size() && (IsBlank(line[i]) || line[i] == '@')) {
    if (line[i] == '@') *silent = true;
    ++i;
  }
  return line.substr(i);
}

bool EqualNoCase(const std::string& a, const std::string& b) {
  return dos::UpperCase(a) == dos::UpperCase(b);
}

bool SplitRedirections(const std::string& line, std::string* command, Redirection* redirection) {
  *redirection = Redirection{};
  command->clear();
  bool quoted = false;
  for (size_t i = 0; i < line.size();) {
    char c = line[i];
    if (c == '"') quoted = !quoted;
    if (quoted || (c != '<' && c != '>')) {
      *command += c;
      ++i;
      continue;
    }
    bool append = false;
    ++i;
    if (c == '>' && i < line.size() && line[i] == '>') {
      append = true;
      ++i;
    }
    while (i < line.size() && IsBlank(line[i])) ++i;
    std::string name;
    bool nameQuoted = false;
    while (i < line.size()) {
      char n = line[i];
      if (n == '"') nameQuoted = !nameQuoted;
      else if (!nameQuoted && (IsBlank(n) || n == '<' || n == '>' || n == '|')) break;
      else name += n;
      ++i;
    }
    if (name.empty()) return false;
    if (c == '<') {
      redirection->in = name;
    } else {
      redirection->out = name;
      redirection->append = append;
    }
  }
  return true;
}

void SplitCommand(const std::string& text, std::string* word, std::string* rest) {
  size_t i = 0;
  while (i < text.size() && (IsBlank(text[i]) || text[i] == '=' || text[i] == ';' ||
                             text[i] == ','))
    ++i;
  size_t start = i;
  while (i < text.size() && !IsBlank(text[i]) && text[i] != '/' && text[i] != '=' &&
         text[i] != ';' && text[i] != ',')
    ++i;
  *word = text.substr(start, i - start);
  *rest = text.substr(i);
  std::string upper = dos::UpperCase(*word);
  auto glued = [&](const std::string& name, const std::string& marks) {
    if (upper.size() > name.size() && upper.compare(0, name.size(), name) == 0 &&
        marks.find(upper[name.size()]) != std::string::npos) {
      *rest = word->substr(name.size()) + *rest;
      *word = word->substr(0, name.size());
      return true;
    }
    return false;
  };
  if (glued("ECHO", ".:[(+")) return;
  for (const char* name : {"CHDIR", "MKDIR", "RMDIR", "CD", "MD", "RD"})
    if (glued(name, ".\\")) return;
}

std::vector<std::string> SplitArgs(const std::string& text) {
  std::vector<std::string> args;
  std::string current;
  bool inArg = false, quoted = false;
  for (char c : text) {
    if (c == '"') {
      quoted = !quoted;
      inArg = true;
    } else if (!quoted && IsBlank(c)) {
      if (inArg) args.push_back(current);
      current.clear();
      inArg = false;
    } else {
      current += c;
      inArg = true;
    }
  }
  if (inArg) args.push_back(current);
  return args;
}

std::string DeviceName(const std::string& operand) {
  std::string name = dos::UpperCase(Trim(operand));
  if (!name.empty() && name.back() == ':') name.pop_back();
  size_t cut = name.find_last_of("\\:");
  if (cut != std::string::npos) name = name.substr(cut + 1);
  name = name.substr(0, name.find('.'));
  if (name == "NUL" || name == "CON") return name;
  return "";
}

bool HasWildcard(const std::string& text) {
  return text.find_first_of("*?") != std::string::npos;
}

std::string TargetName(const std::string& source, const std::string& pattern) {
  auto split = [](const std::string& s, std::string* base, std::string* ext) {
    size_t dot = s.rfind('.');
    *base = s.substr(0, dot);
    *ext = dot == std::string::npos ? "" : s.substr(dot + 1);
  };
  std::string sourceBase, sourceExt, patternBase, patternExt;
  split(source, &sourceBase, &sourceExt);
  split(pattern, &patternBase, &patternExt);
  auto apply = [](const std::string& from, const std::string& mask) {
    std::string out;
    for (size_t i = 0; i < mask.size(); ++i) {
      if (mask[i] == '*') {
        if (i < from.size()) out += from.substr(i);
        break;
      }
      if (mask[i] == '?') {
        if (i < from.size()) out += from[i];
      } else {
        out += mask[i];
      }
    }
    return out;
  };
  std::string base = apply(sourceBase, patternBase);
  std::string ext = apply(sourceExt, patternExt);
  return ext.empty() ? base : base + "." + ext;
}

std::string ExpandBatchLine(const std::string& line, const std::vector<std::string>& params,
                            const std::function<std::string(const std::string&)>& env) {
  std::string out;
  for (size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    if (c != '%') {
      out += c;
      continue;
    }
    if (i + 1 >= line.size()) break;  // a lone % at the end goes
    char n = line[i + 1];
    if (n == '%') {
      out += '%';
      ++i;
    } else if (n >= '0' && n <= '9') {
      size_t index = static_cast<size_t>(n - '0');
      if (index < params.size()) out += params[index];
      ++i;
    } else {
      size_t close = line.find('%', i + 1);
      if (close == std::string::npos) continue;  // a lone % goes
      out += env(line.substr(i + 1, close - i - 1));
      i = close;
    }
  }
  return out;
}

bool IsDosPathArg(const std::string& arg) {
  if (arg.size() >= 2 && std::isalpha(static_cast<unsigned char>(arg[0])) && arg[1] == ':') {
    // Only a drive that exists: C: or one mounted by MORVEL_DRIVE_<L> ("x:qqq" is a switch).
    char drive = static_cast<char>(std::toupper(static_cast<unsigned char>(arg[0])));
    if (drive == 'C' || !dos::GetEnv(std::string("MORVEL_DRIVE_") + drive).empty()) return true;
  }
  return arg.find('\\') != std::string::npos;
}

}  // namespace doscmd
