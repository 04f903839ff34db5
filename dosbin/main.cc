// One program for every DOS archiver and the scanner: its name (argv[0]) picks which.
#include <iostream>
#include <string>
#include <vector>

#include "dosbin/command_line.h"
#include "dosbin/host_program.h"
#include "dosbin/programs.h"
#include "platform/host/dos_error.h"
#include "platform/host/process_control.h"

int main(int argc, char** argv) {
  dos::KeepChildStatus();
  std::string program = dosbin::Personality(argc > 0 ? argv[0] : "");
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  struct Entry {
    const char* name;
    const char* switchLeads;
    int (*run)(const dosbin::CommandLine&);
  };
  static const Entry programs[] = {
      {"PKZIP", "-/", dosbin::PkzipMain},     {"PKUNZIP", "-/", dosbin::PkunzipMain},
      {"ARJ", "-/", dosbin::ArjMain},         {"LHA", "-/", dosbin::LhaMain},
      {"PKPAK", "-/", dosbin::PkpakMain},     {"PKUNPAK", "-/", dosbin::PkunpakMain},
      {"PAK", "/-", dosbin::PakMain},         {"ZOO", "-/", dosbin::ZooMain},
      {"SQZ", "/-", dosbin::SqzMain},         {"SCAN", "/-", dosbin::ScanMain},
  };
  for (auto& p : programs) {
    if (program != p.name) continue;
    try {
      return p.run(dosbin::SplitCommandLine(program, args, p.switchLeads));
    } catch (const dos::ProgramExit& e) {
      return e.code & 0xFF;
    } catch (const std::exception& e) {
      dosbin::Say(program + ": " + e.what());
      return 1;
    }
  }
  std::cout << "dosbin: unknown program name \"" << program
            << "\" (PKZIP PKUNZIP ARJ LHA PKPAK PKUNPAK PAK ZOO SQZ SCAN)\n";
  return 1;
}
