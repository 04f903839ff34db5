#include "platform/console/screen.h"

#include <sys/ioctl.h>
#include <sys/time.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/console/cp437.h"
#include "platform/host/child_console.h"

namespace screen {

namespace {

struct Cell {
  unsigned char ch = ' ';
  uint8_t attr = 0x07;
};

struct Screen {
  Cell cells[kRows][kColumns];
  Cell shown[kRows][kColumns];  // what the terminal holds
  int x = 1, y = 1;
  uint8_t attr = 0x07;
  bool live = false;
  bool test = false;
  bool quiet = false;
  bool cursorVisible = true;
  bool dirty = false;
  bool finished = false;
  bool drawnOnce = false;
  std::string pending;     // ordinary output of the current transcript line
  std::string transcript;  // test mode only
  std::string errorLines;  // live view: standard error waits until the terminal is restored
  long lastDraw = 0;
};

Screen s;

long NowMs() {
  timeval tv;
  gettimeofday(&tv, nullptr);
  return tv.tv_sec * 1000L + tv.tv_usec / 1000;
}

void Emit(const std::string& line) {
  std::string utf8 = cp437::ToUtf8(line) + "\n";
  if (s.test) s.transcript += utf8;
  else if (!s.live) fwrite(utf8.data(), 1, utf8.size(), stdout);
}

void FlushPending() {
  if (!s.pending.empty()) Emit(s.pending);
  s.pending.clear();
}

void ScrollUp() {
  std::memmove(&s.cells[0], &s.cells[1], sizeof(Cell) * kColumns * (kRows - 1));
  for (auto& c : s.cells[kRows - 1]) c = Cell{' ', s.attr};
}

void NewLine() {
  if (++s.y > kRows) {
    ScrollUp();
    s.y = kRows;
  }
}

const int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

std::string AnsiAttr(uint8_t a) {
  int fg = a & 0x0F, bg = (a >> 4) & 0x07;
  std::string code = "\x1b[0";
  code += fg >= 8 ? ";" + std::to_string(90 + kAnsi[fg - 8]) : ";" + std::to_string(30 + kAnsi[fg]);
  code += ";" + std::to_string(40 + kAnsi[bg]);
  if (a & 0x80) code += ";5";
  return code + "m";
}

void Draw() {
  std::string out = "\x1b[?25l";
  if (!s.drawnOnce) out += "\x1b[0m\x1b[2J";
  s.drawnOnce = true;
  int lastAttr = -1;
  for (int r = 0; r < kRows; ++r) {
    int c = 0;
    while (c < kColumns) {
      if (std::memcmp(&s.cells[r][c], &s.shown[r][c], sizeof(Cell)) == 0) {
        ++c;
        continue;
      }
      out += "\x1b[" + std::to_string(r + 1) + ";" + std::to_string(c + 1) + "H";
      while (c < kColumns && std::memcmp(&s.cells[r][c], &s.shown[r][c], sizeof(Cell)) != 0) {
        if (s.cells[r][c].attr != lastAttr) {
          lastAttr = s.cells[r][c].attr;
          out += AnsiAttr(s.cells[r][c].attr);
        }
        out += cp437::GlyphUtf8(s.cells[r][c].ch);
        s.shown[r][c] = s.cells[r][c];
        ++c;
      }
    }
  }
  out += "\x1b[0m\x1b[" + std::to_string(s.y) + ";" + std::to_string(s.x) + "H";
  if (s.cursorVisible) out += "\x1b[?25h";
  fwrite(out.data(), 1, out.size(), stdout);
  fflush(stdout);
  s.dirty = false;
  s.lastDraw = NowMs();
}

// A redraw per change would let a terminal slow the work down; draw at most every 40 ms.
void Changed() {
  if (!s.live) return;
  s.dirty = true;
  if (NowMs() - s.lastDraw >= 40) Draw();
}

// Colours reset and the cursor shown; an interrupted run leaves the shell below the
// screen. Only write(2) here: it also runs in the signal handler.
void RestoreTerminal(bool belowScreen) {
  const char reset[] = "\x1b[0m\x1b[?25h";
  const char below[] = "\x1b[25;1H\r\n";
  ssize_t ignored = write(STDOUT_FILENO, reset, sizeof reset - 1);
  if (belowScreen) ignored = write(STDOUT_FILENO, below, sizeof below - 1);
  (void)ignored;
}

void OnSignal(int sig) {
  if (s.live) RestoreTerminal(true);
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

void Reset() {
  for (auto& row : s.cells)
    for (auto& c : row) c = Cell{};
  for (auto& row : s.shown)
    for (auto& c : row) c = Cell{0, 0};
  s.x = s.y = 1;
  s.attr = 0x07;
  s.quiet = false;
  s.cursorVisible = true;
  s.pending.clear();
  s.transcript.clear();
  s.finished = false;
  s.drawnOnce = false;
}

// A terminal smaller than the screen would cut the frame and mix up the fields: it gets
// the transcript, after one line that says why. A size the terminal does not tell is
// taken as large enough.
bool LargeEnough() {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0)
    return true;
  if (size.ws_col >= kColumns && size.ws_row >= kRows) return true;
  std::printf("Morvel: this terminal is %d by %d, smaller than the %d by %d screen; a plain "
              "transcript follows instead.\n",
              size.ws_col, size.ws_row, kColumns, kRows);
  return false;
}

}  // namespace

namespace {

// The DOS exec's part of the screen: the screen up to date before a child starts (the
// speaker writes its log a line at a time), and what a child prints written at the cursor.
void GiveChildConsole() {
  dos::SetChildConsole({[] { Flush(); }, [](const std::string& text) { Write(text); }});
}

}  // namespace

void Init() {
  Reset();
  GiveChildConsole();
  s.test = false;
  s.live = isatty(STDOUT_FILENO) && LargeEnough();
  if (s.live) {
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) std::signal(sig, OnSignal);
  }
}

bool ShownLive() { return s.live; }

void InitForTest() {
  Reset();
  GiveChildConsole();
  s.test = true;
  s.live = false;
}

std::string TranscriptForTest() {
  FlushPending();
  return s.transcript;
}

void GotoXY(int column, int row) {
  if (column < 1 || column > kColumns || row < 1 || row > kRows) return;
  s.x = column;
  s.y = row;
  Changed();
}

int WhereX() { return s.x; }
int WhereY() { return s.y; }

void TextColor(int color) {
  s.attr = static_cast<uint8_t>((s.attr & 0x70) | (color & 0x8F));
}

void TextBackground(int color) {
  s.attr = static_cast<uint8_t>((s.attr & 0x8F) | ((color & 0x07) << 4));
}

void ClrScr() {
  for (auto& row : s.cells)
    for (auto& c : row) c = Cell{' ', s.attr};
  s.x = s.y = 1;
  Changed();
}

void ClrEol() {
  for (int c = s.x; c <= kColumns; ++c) s.cells[s.y - 1][c - 1] = Cell{' ', s.attr};
  Changed();
}

void Write(const std::string& text) {
  for (unsigned char c : text) {
    switch (c) {
      case '\a':
        if (s.live) fputc('\a', stdout);
        break;
      case '\b':
        if (s.x > 1) --s.x;
        break;
      case '\n':
        NewLine();
        if (!s.quiet) FlushPending();
        break;
      case '\r':
        s.x = 1;
        break;
      default:
        s.cells[s.y - 1][s.x - 1] = Cell{c, s.attr};
        if (!s.quiet) s.pending += static_cast<char>(c);
        if (++s.x > kColumns) {
          s.x = 1;
          NewLine();
        }
    }
  }
  Changed();
}

void WriteLn(const std::string& text) { Write(text + "\r\n"); }

void SetQuiet(bool quiet) { s.quiet = quiet; }

void TranscriptLine(const std::string& text) {
  FlushPending();
  Emit(text);
}

void WriteRaw(const std::string& text) {
  std::string utf8 = cp437::ToUtf8(text);
  if (s.test) s.transcript += utf8;
  else fwrite(utf8.data(), 1, utf8.size(), stdout);
}

void ErrorLine(const std::string& text) {
  if (s.test) return;
  std::string line;
  for (char c : cp437::ToUtf8(text))
    if (c != '\r') line += c;  // a text of several lines keeps its line feeds
  line += "\n";
  if (s.live && !s.finished) {
    s.errorLines += line;
    return;
  }
  fflush(stdout);
  fwrite(line.data(), 1, line.size(), stderr);
}

void SetCursorVisible(bool visible) {
  s.cursorVisible = visible;
  Changed();
}

std::string RowText(int row) {
  std::string text;
  for (auto& c : s.cells[row - 1]) text += static_cast<char>(c.ch);
  return text;
}

uint8_t AttributeAt(int column, int row) { return s.cells[row - 1][column - 1].attr; }

void Flush() {
  if (s.live && s.dirty) Draw();
  if (!s.live && !s.test) fflush(stdout);
}

void Finish() {
  if (s.finished) return;
  s.finished = true;
  FlushPending();
  if (s.live && s.drawnOnce) {
    // The shell's prompt comes where the program's cursor stands, as after a DOS program.
    Draw();
    RestoreTerminal(s.x != 1);
  }
  fflush(stdout);
  fwrite(s.errorLines.data(), 1, s.errorLines.size(), stderr);
  if (const char* dump = std::getenv("MORVEL_SCREEN_DUMP"); dump && *dump && !s.test) {
    if (FILE* f = std::fopen(dump, "w")) {
      for (int r = 1; r <= kRows; ++r) {
        std::string line;
        for (auto& c : s.cells[r - 1]) line += cp437::GlyphUtf8(c.ch);
        line += "\n";
        fwrite(line.data(), 1, line.size(), f);
      }
      std::fclose(f);
    }
  }
}

}  // namespace screen
