// The EICAR test string and the one-line ClamAV database that names it.
#pragma once
#include <string>

namespace testkit {

std::string Eicar();
std::string EicarDatabase();

}  // namespace testkit
