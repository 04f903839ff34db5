// Texts for error numbers, and the stop of the program when an operation on its own
// files fails.
#pragma once
#include <cstdint>
#include <string>

namespace morvel {

std::string ErrorText(uint16_t number);
// "Erreur au changement de répertoire" in red on the status row.
void ShowDirChangeError();

// An operation on the program's own files that must not fail: on a DOS error the program
// stops with a one-line message naming the error number and the file, and that number
// as exit code.
void CheckIo(int dosError, const std::string& what = "");

}  // namespace morvel
