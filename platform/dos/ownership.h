// The owner, group and mode of a file, taken from one and given to another: a file Morvel
// writes in the place of another (the file list, an archive repacked under its own name),
// or converted from another, keeps what the board gave the one before, so that the board's
// own user can still append to the list and read the archives after a run by root.
#pragma once
#include <string>

namespace dos {

struct Ownership {
  unsigned owner = 0, group = 0, mode = 0;  // mode: the permission bits
};

// Of the file itself, a link followed (the file the board sees); false when there is none.
bool GetOwnership(const std::string& dosPath, Ownership* ownership);
// Whether the entry itself (a link not followed) belongs to the user this process acts as.
bool OwnedByThisUser(const std::string& dosPath);
// Gives them to the file (never through a link); false with *why ("cannot give it owner
// ...", the reason at the end) when the system refuses
// (a run that is not root cannot give a file another owner).
bool SetOwnership(const std::string& dosPath, const Ownership& ownership, std::string* why);

}  // namespace dos
