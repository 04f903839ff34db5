// The configuration file MORVEL.MVX in the program's directory: one key letter per line.
#pragma once
#include <string>

namespace morvel {

void ReadConfiguration();
// One line of the file, acted on by its key.
void ApplyConfigurationLine(const std::string& line);

}  // namespace morvel
