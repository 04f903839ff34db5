#include "doscmd/file_commands.h"

#include "doscmd/file_names.h"
#include "doscmd/parse.h"
#include "platform/dos/dos_file.h"
#include "platform/dos/dos_path.h"
#include "platform/host/dos_error.h"
#include "platform/host/letters.h"

namespace doscmd {

int Del(const std::vector<std::string>& args, const Streams& io) {
  std::vector<std::string> specs = Operands(args);
  if (specs.empty()) return Refuse(io, "Required parameter missing");
  int result = 0;
  for (auto& fileSpec : specs) {
    std::vector<Match> matches;
    int error = ExpandSpec(fileSpec, 0, &matches);
    if (error) {
      Put(io.out, (error == dos::kFileNotFound ? "File not found - " + fileSpec : ErrorText(error)) +
                      kCrLf);
      result = error;
      continue;
    }
    for (auto& m : matches) {
      if (int e = dos::Erase(m.dos)) {
        Put(io.out, ErrorText(e) + " - " + m.dos + kCrLf);
        result = e;
      }
    }
  }
  return result;
}

int ChDir(const std::vector<std::string>& args, const Streams& io) {
  std::vector<std::string> operands = Operands(args);
  if (operands.empty()) {
    Put(io.out, dos::CurrentDir() + kCrLf);
    return 0;
  }
  const std::string& target = operands[0];
  if (target.size() == 2 && target[1] == ':') {
    char drive = static_cast<char>(dos::UpperCase(target)[0]);
    if (drive == dos::CurrentDrive()) Put(io.out, dos::CurrentDir() + kCrLf);
    else Put(io.out, std::string(1, drive) + ":\\" + kCrLf);
    return 0;
  }
  int error = dos::ChangeDir(target);
  if (error) Put(io.out, std::string("Invalid directory") + kCrLf);
  return error;
}

int MkDir(const std::vector<std::string>& args, const Streams& io) {
  std::vector<std::string> operands = Operands(args);
  if (operands.empty()) return Refuse(io, "Required parameter missing");
  int result = 0;
  for (auto& dir : operands)
    if (int e = dos::MakeDir(dir)) {
      Put(io.out, "Unable to create directory - " + dir + kCrLf);
      result = e;
    }
  return result;
}

int RmDir(const std::vector<std::string>& args, const Streams& io) {
  std::vector<std::string> operands = Operands(args);
  if (operands.empty()) return Refuse(io, "Required parameter missing");
  int result = 0;
  for (auto& dir : operands) {
    int e = IsDirectory(dir) ? dos::RemoveDir(dir) : dos::kPathNotFound;
    if (e) {
      Put(io.out, (e == dos::kCurrentDir
                       ? ErrorText(e)
                       : "Invalid path, not directory, or directory not empty - " + dir) +
                      kCrLf);
      result = e;
    }
  }
  return result;
}

int Ren(const std::vector<std::string>& args, const Streams& io) {
  std::vector<std::string> operands = Operands(args);
  if (operands.size() != 2)
    return Refuse(io, operands.size() < 2 ? "Required parameter missing" : "Too many parameters");
  const std::string& newName = operands[1];
  if (newName.find_first_of("\\:") != std::string::npos)
    return Refuse(io, "Invalid parameter - " + newName);
  std::vector<Match> matches;
  bool wild = HasWildcard(operands[0]);
  int error = ExpandSpec(operands[0], wild ? 0 : dos::kAttrDirectory, &matches);
  if (!wild && error == 0 && matches.size() > 1) error = dos::kFileNotFound;  // a directory's files
  if (error) {
    Put(io.out, (error == dos::kFileNotFound ? "File not found - " + operands[0]
                                             : ErrorText(error)) +
                    kCrLf);
    return error;
  }
  std::string dir = Directory(operands[0]);
  int result = 0;
  for (auto& m : matches) {
    std::string target = dir + TargetName(m.hostName, newName);
    uint8_t attributes;
    if (dos::GetAttributes(target, &attributes) == 0 &&
        dos::ResolveHost(target) != dos::ResolveHost(m.dos)) {
      Put(io.out, "Duplicate file name or file not found - " + target + kCrLf);
      result = dos::kAccessDenied;
      continue;
    }
    if (int e = dos::Rename(m.dos, target)) {
      Put(io.out, ErrorText(e) + " - " + m.dos + kCrLf);
      result = e;
    }
  }
  return result;
}

int Type(const std::vector<std::string>& args, const Streams& io) {
  std::vector<std::string> operands = Operands(args);
  if (operands.empty()) return Refuse(io, "Required parameter missing");
  int result = 0;
  for (auto& fileSpec : operands) {
    std::vector<Match> matches;
    int error = HasWildcard(fileSpec) ? ExpandSpec(fileSpec, 0, &matches) : 0;
    if (!HasWildcard(fileSpec)) matches.push_back({fileSpec, "", {}});
    for (size_t i = 0; i < matches.size() && !error; ++i) {
      dos::DosFile in;
      error = dos::OpenRead(in, matches[i].dos);
      if (error) break;
      dos::DosFile out;
      out.fd = io.out;
      std::string buffer(65536, '\0');
      bool ended = false;
      while (!ended) {
        size_t got = 0;
        if ((error = dos::Read(in, buffer.data(), buffer.size(), &got)) || got == 0) break;
        size_t stop = buffer.find('\x1a');
        if (stop < got) {
          got = stop;
          ended = true;
        }
        // TYPE shows what it can: output its reader does not take is lost, as on the console.
        static_cast<void>(dos::Write(out, buffer.data(), got));
      }
      dos::CloseUnwritten(in);
    }
    if (error) {
      Put(io.out, (error == dos::kFileNotFound || error == dos::kPathNotFound
                       ? "File not found - " + fileSpec
                       : ErrorText(error) + " - " + fileSpec) +
                      kCrLf);
      result = error;
    }
  }
  return result;
}

}  // namespace doscmd
