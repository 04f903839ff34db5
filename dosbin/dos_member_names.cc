#include "dosbin/dos_member_names.h"

#include <string>

#include "platform/console/cp437.h"

namespace dosbin {

void NamesForDos(std::vector<codecs::Member>* members) {
  for (codecs::Member& m : *members) {
    std::string dos;
    if (cp437::FromUtf8(m.name, &dos)) m.name = dos;
  }
}

}  // namespace dosbin
