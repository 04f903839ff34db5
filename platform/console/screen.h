// The virtual 80 by 25 colour text screen that the program writes to.
//
// On a terminal of at least 80 by 25 it is shown live (ANSI colours, UTF-8, redraws
// throttled). Otherwise a plain UTF-8 transcript is written instead: the lines that the
// drawing code hands to `TranscriptLine`, and whatever ordinary output writes at the
// cursor, line by line.
#pragma once
#include <cstdint>
#include <string>

namespace screen {

constexpr int kColumns = 80;
constexpr int kRows = 25;

// Decides live view or transcript from standard output (a terminal smaller than 80 by 25
// gets the transcript, after a line that says so); installs the handlers that restore
// the terminal when the program is interrupted.
void Init();
bool ShownLive();
// Test seam: a clean screen that shows nothing and keeps the transcript in memory.
void InitForTest();
std::string TranscriptForTest();

void GotoXY(int column, int row);
int WhereX();
int WhereY();
void TextColor(int color);       // 0..15, +128 blinks
void TextBackground(int color);  // 0..7
void ClrScr();
void ClrEol();

// Ordinary text output at the cursor: CR, LF, BS and BEL act, other bytes are glyphs;
// wrap at column 80, scroll at the bottom row.
void Write(const std::string& text);
void WriteLn(const std::string& text = "");

// While quiet, what is written does not go to the transcript: the drawing code writes
// its rows quietly and hands the transcript its own line.
void SetQuiet(bool quiet);
void TranscriptLine(const std::string& text);

void SetCursorVisible(bool visible);

// Text printed straight to standard output (UTF-8), outside the virtual screen: for
// what a program prints before it draws anything.
void WriteRaw(const std::string& text);
// One line of what went wrong on standard error (UTF-8), beside the screen: a scheduled
// job's mail shows it apart from the transcript.
void ErrorLine(const std::string& text);

// Cell contents, for tests and the dump.
std::string RowText(int row);                 // 80 bytes, code page 437
uint8_t AttributeAt(int column, int row);     // background << 4 | foreground, +128 blink

// Brings the terminal up to date (before a wait or a child program).
void Flush();
// At every end of the program: terminal restored, MORVEL_SCREEN_DUMP written.
void Finish();

}  // namespace screen
