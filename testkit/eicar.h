// The EICAR test string and the one-line ClamAV database that names it.
#pragma once
#include <string>

namespace testkit {

std::string Eicar();
std::string EicarDatabase();
// A file holding that database, in the build directory (outside every test's file area),
// for runs whose scanner must load a database to run at all.
std::string EicarDatabaseFile();

}  // namespace testkit
