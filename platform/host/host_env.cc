/*
 * Reads and edits the process environment, matching names by their UpperCase form. SetEnv walks
 * the copy that Environment() returns, so unsetting variables cannot disturb the loop.
 */
#include "platform/host/host_env.h"

#include <cstdlib>
#include <cstring>

#include "platform/host/letters.h"

extern char** environ;

namespace dos {

std::string GetEnv(const std::string& name, bool* found) {
  if (found) *found = false;
  // An exact spelling wins: with both Path and PATH set, asking for Path gives Path's value.
  if (const char* exact = std::getenv(name.c_str())) {
    if (found) *found = true;
    return exact;
  }
  std::string want = UpperCase(name);
  for (char** e = environ; e && *e; ++e) {
    const char* eq = std::strchr(*e, '=');
    if (!eq) continue;
    if (UpperCase(std::string(*e, static_cast<size_t>(eq - *e))) == want) {
      if (found) *found = true;
      return eq + 1;
    }
  }
  return "";
}

void SetEnv(const std::string& name, const std::string& value) {
  std::string want = UpperCase(name);
  for (const std::string& entry : Environment()) {
    std::string key = entry.substr(0, entry.find('='));
    // Removed under the host's own spelling, as unsetenv heeds case: setting PATH first drops
    // Path.
    if (UpperCase(key) == want) unsetenv(key.c_str());
  }
  if (!value.empty()) setenv(name.c_str(), value.c_str(), 1);
}

std::vector<std::string> Environment() {
  std::vector<std::string> result;
  for (char** e = environ; e && *e; ++e)
    if (std::strchr(*e, '=')) result.push_back(*e);
  return result;
}

}  // namespace dos
