// Texts of a fixed maximum length: storing a longer value cuts it at that length,
// whatever the assignment.
#pragma once
#include <cstddef>
#include <string>

namespace morvel {

template <size_t N>
struct Text : std::string {
  Text() = default;
  Text(const std::string& value) : std::string(value, 0, N) {}
  Text(const char* value) : Text(std::string(value)) {}
  Text& operator=(const std::string& value) {
    std::string::assign(value, 0, N);
    return *this;
  }
  Text& operator=(const char* value) { return *this = std::string(value); }
  Text& operator+=(const std::string& value) {
    return *this = static_cast<const std::string&>(*this) + value;
  }
};

}  // namespace morvel
