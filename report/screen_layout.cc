#include "report/screen_layout.h"

#include <cmath>

#include "ground/helpers.h"
#include "ground/state.h"
#include "platform/console/screen.h"
#include "report/cursor.h"
#include "report/sweep.h"

namespace morvel {

namespace {

// Code page 437 frame characters.
const char kTopLeft = '\xDA', kTopRight = '\xBF', kBottomLeft = '\xC0', kBottomRight = '\xD9',
           kHorizontal = '\xC4', kVertical = '\xB3';

std::string KindName(char kind) { return KindExtension(kind); }

void SettingRow(const std::string& label, const std::string& value) {
  screen::TextColor(15);
  screen::Write(" " + label + " ");
  screen::TextColor(11);
  screen::Write(value);
  screen::WriteLn();
}

void FlowingList(const std::string& label, const ConfigList& list, bool clearOnColumn24) {
  screen::Write(" " + label + " ");
  for (int i = 1; i <= list.Count(); ++i) {
    screen::Write(list[i] + " ");
    if (screen::WhereX() > 68 && i < list.Count()) {
      screen::GotoXY(static_cast<int>(label.size()) + 1, screen::WhereY() + 1);
      screen::Write(": ");
    }
  }
  if (screen::WhereX() == 24) {
    screen::GotoXY(1, screen::WhereY());
    if (clearOnColumn24) screen::ClrEol();
  } else {
    screen::WriteLn();
  }
}

void LabelledRows(int color, const std::string& label, const ConfigList& list) {
  screen::TextColor(color);
  for (int i = 1; i <= list.Count(); ++i) screen::WriteLn(" " + label + " " + list[i]);
}

void ConfiguredRows() {
  if (!S.HideVirusMessages) {
    if (!S.NoVirusText.empty()) SettingRow(S.NoVirusLabel, S.NoVirusText);
    if (!S.VirusFoundText.empty()) SettingRow(S.VirusFoundLabel, S.VirusFoundText);
  }
  if (!S.VirusActionText.empty()) SettingRow(S.VirusActionLabel, S.VirusActionText);
  if (S.PatchOn) SettingRow(S.PatchingLabel, S.FileListPath);
  if (Lists.KillList.Count() > 0) {
    screen::TextColor(12);
    FlowingList(S.KillingLabel, Lists.KillList, false);
  }
  if (Lists.AddList.Count() > 0) LabelledRows(10, S.AddingLabel, Lists.AddList);
  if (Lists.TempCommandList.Count() > 0) LabelledRows(14, S.InTempLabel, Lists.TempCommandList);
  screen::TextColor(5);
  if (Lists.SkipPatternList.Count() > 0)
    FlowingList(S.NotConvertingLabel, Lists.SkipPatternList, false);
  if (Lists.SkipNameList.Count() > 0) FlowingList(S.NotConvertingLabel, Lists.SkipNameList, true);
}

std::string TrimRight(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// The transcript gets the panel once, as it stands when drawn.
void PanelToTranscript() {
  for (int row = 1; row < S.PanelEndRow && row <= screen::kRows; ++row)
    if (row != 5) screen::TranscriptLine(TrimRight(screen::RowText(row)));
}

}  // namespace

void DrawTitleBox() {
  screen::SetQuiet(true);
  screen::GotoXY(1, 1);
  screen::TextColor(15);
  screen::TextBackground(1);
  std::string line(76, kHorizontal);
  screen::Write(std::string(" ") + kTopLeft + line + kTopRight + " ");
  std::string title = std::string(" ") + kVertical + " Morvel V. " + ProgramVersionText();
  screen::Write(title + std::string(78 - title.size(), ' ') + kVertical + " ");
  std::string subtitle = "Archive conversion for the file areas of a bulletin board";
  std::string inner = std::string(2, ' ') + subtitle;
  screen::Write(std::string(" ") + kVertical + inner + std::string(76 - inner.size(), ' ') +
                kVertical + " ");
  screen::Write(std::string(" ") + kBottomLeft + line + kBottomRight + " ");
  screen::GotoXY(1, 5);
  screen::TextBackground(0);
  screen::ClrEol();
  screen::SetQuiet(false);
}

void DrawPanel() {
  screen::SetQuiet(true);
  screen::TextColor(7);
  screen::TextBackground(0);
  screen::ClrScr();
  DrawTitleBox();
  screen::SetQuiet(true);
  screen::WriteLn();
  screen::TextColor(15);
  screen::Write(" " + S.ConvertingLabel + " ");
  screen::TextColor(11);
  screen::Write(KindName(S.TargetKind));
  screen::GotoXY(35, 6);
  SettingRow(S.SoundLabel, S.SoundOn ? "ON" : "OFF");
  SettingRow(S.HeaderLabel, S.HeaderFile);
  SettingRow(S.VirusKillerLabel, S.ScanCommand + " " + S.ScanParams);
  if (S.ConfigPresent) ConfiguredRows();
  screen::TextColor(15);
  S.PanelEndRow = screen::WhereY();
  screen::SetQuiet(false);
  PanelToTranscript();
  if (S.PanelEndRow > 23 || S.PanelEndRow < 6) DrawTitleBox();
}

void StatusLine(const std::string& text) {
  screen::SetQuiet(true);
  screen::GotoXY(1, 5);
  screen::ClrEol();
  long x = std::lround(40.0 - static_cast<double>(text.size()) / 2.0);
  if (x >= 1 && x <= screen::kColumns) screen::GotoXY(static_cast<int>(x), 5);
  screen::Write(text);
  screen::SetQuiet(false);
  screen::TranscriptLine(text);
}

void ShowProgress(const std::string& name, int admitted, int total) {
  std::string text = "Treating " + PadName(name) + RightAligned(admitted, 3) + "/" +
                     RightAligned(total, 3);
  screen::SetQuiet(true);
  screen::GotoXY(49, 2);
  screen::TextBackground(1);
  screen::Write(text);
  screen::TextBackground(0);
  screen::SetQuiet(false);
  screen::TranscriptLine(text);
}

void DryRunLine(const std::string& text) {
  if (S.PanelEndRow > 0) screen::GotoXY(1, S.PanelEndRow);
  screen::WriteLn(" " + text);
  S.PanelEndRow = screen::WhereY();
}

void SayFarewell() {
  DrawTitleBox();
  Lists = ConfigLists{};
  screen::GotoXY(1, S.PanelEndRow);
  CursorOn();
  std::string farewell = " Thank you for using Morvel V." + ProgramVersionText() + "  ";
  screen::SetQuiet(true);
  screen::WriteLn();
  screen::Write(farewell);
  screen::WriteLn();
  screen::SetQuiet(false);
  screen::TranscriptLine(farewell);
  if (S.SoundOn) PlaySweep();
}

}  // namespace morvel
