// Texts of a fixed maximum length: storing a longer value cuts it at that length,
// whatever the assignment. A Text is read as the std::string it holds; it changes only by
// assignment and +=, so nothing can take it past its length.
#pragma once
#include <cstddef>
#include <string>

namespace morvel {

template <size_t N>
class Text {
 public:
  Text() = default;
  Text(const std::string& value) : value_(value, 0, N) {}
  Text(const char* value) : Text(std::string(value)) {}
  Text& operator=(const std::string& value) {
    value_.assign(value, 0, N);
    return *this;
  }
  Text& operator=(const char* value) { return *this = std::string(value); }
  Text& operator+=(const std::string& value) { return *this = value_ + value; }

  operator const std::string&() const { return value_; }
  const std::string& str() const { return value_; }
  const char* c_str() const { return value_.c_str(); }
  size_t size() const { return value_.size(); }
  bool empty() const { return value_.empty(); }
  char operator[](size_t i) const { return value_[i]; }
  char back() const { return value_.back(); }
  std::string::const_iterator begin() const { return value_.begin(); }
  std::string::const_iterator end() const { return value_.end(); }
  std::string substr(size_t pos = 0, size_t n = std::string::npos) const { return value_.substr(pos, n); }
  size_t find(const std::string& s, size_t pos = 0) const { return value_.find(s, pos); }
  size_t find(char c, size_t pos = 0) const { return value_.find(c, pos); }

  friend std::string operator+(const Text& a, const std::string& b) { return a.value_ + b; }
  friend std::string operator+(const Text& a, const char* b) { return a.value_ + b; }
  friend std::string operator+(const Text& a, char b) { return a.value_ + b; }
  template <size_t M>
  friend std::string operator+(const Text& a, const Text<M>& b) { return a.value_ + b.str(); }
  friend std::string operator+(const std::string& a, const Text& b) { return a + b.value_; }
  friend std::string operator+(const char* a, const Text& b) { return a + b.value_; }
  friend bool operator==(const Text& a, const std::string& b) { return a.value_ == b; }
  friend bool operator==(const Text& a, const char* b) { return a.value_ == b; }

 private:
  std::string value_;
};

}  // namespace morvel
