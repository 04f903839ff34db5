// Code page 437, the character set of every text inside the program and its files.
#pragma once
#include <string>

namespace cp437 {

std::string ToUtf8(const std::string& text);  // for the terminal, the transcript and dumps
std::string GlyphUtf8(unsigned char c);       // one screen cell, control bytes as their glyphs

}  // namespace cp437
