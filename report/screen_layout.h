// The screen of the run: the title box on rows 1 to 4, the status row 5, the settings
// panel from row 6, and the farewell line.
#pragma once
#include <string>

namespace morvel {

void DrawTitleBox();
void DrawPanel();
// Clears row 5 and writes the text centred on it, in the colours in force.
void StatusLine(const std::string& text);
// The "Treating " field of the walk inside the title box.
void ShowProgress(const std::string& name, int admitted, int total);
void SayFarewell();
// One decision of a dry run, on its own line below the panel (and in the transcript).
void DryRunLine(const std::string& text);

}  // namespace morvel
