// Lines that a program started further down (through the command interpreter) hands back
// to this process: an unnamed file whose descriptor the programs it starts inherit, named
// to them by its number. Nothing of it is ever on disk under a name.
#pragma once
#include <string>

namespace host {

// The descriptor, or -1 when no such file can be made.
int OpenInheritedNotes();
// Empties it, before the program that writes it runs; false when it cannot.
bool ClearNotes(int fd);
// What was written since.
std::string ReadNotes(int fd);
// Appends one line to the notes whose descriptor number `fdText` gives; false when it
// names no open file.
bool AppendNote(const std::string& fdText, const std::string& line);

}  // namespace host
