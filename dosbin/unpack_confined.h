// Unpacking that writes nothing outside its destination, whatever the engine does.
#pragma once
#include <functional>
#include <string>

namespace dosbin {

// Unpacks into the host directory `dest`, which must exist: `engine` fills a fresh private
// staging directory inside it (its argument) and answers false on failure; then every regular file and
// directory found there moves into `dest` under its confined path (no part of which may
// be a link), keeping its date; links, devices and names that lead nowhere are dropped
// with a message. Nothing outside `dest` is written. The staging directory is removed.
bool UnpackConfined(const std::string& dest, const std::function<bool(const std::string&)>& engine,
                    std::string* error);

}  // namespace dosbin
