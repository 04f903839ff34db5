// Code page 437, the character set of every text inside the program and its files.
#pragma once
#include <string>

namespace cp437 {

std::string ToUtf8(const std::string& text);  // for the terminal, the transcript and dumps
std::string GlyphUtf8(unsigned char c);       // one screen cell, control bytes as their glyphs
// UTF-8 `text` in the code page (ASCII as it is, other characters by the table of 0x80 to
// 0xFF); false when it is not UTF-8 or a character has no place there.
bool FromUtf8(const std::string& text, std::string* out);

}  // namespace cp437
