// The configuration file MORVEL.MVX in the program's directory: one key letter per line.
#pragma once
#include <string>

namespace morvel {

// MORVEL.MVX is there to be read; the operator may keep it read-only.
bool ConfigurationFound();
void ReadConfiguration();
// The number of archives treated at a time that `text` gives, 1 to kMaxJobs; 0 for none.
int JobsValue(const std::string& text);
// One line of the file, acted on by its key.
void ApplyConfigurationLine(const std::string& line);

}  // namespace morvel
