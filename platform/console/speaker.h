// The PC speaker: tones, silence and waits. Every event is recorded in
// MORVEL_SPEAKER_LOG when set ("tone 50", "wait 3000", "off"). Waits are real only
// when the screen is shown on a terminal.
#pragma once
#include <string>
#include <vector>

namespace speaker {

void Init(bool realWaits);
void Sound(int hertz);
void NoSound();
void Delay(int milliseconds);
void Bell();  // one terminal bell on a live screen
void Flush();
// Test seam: keep the events from now on, one text each.
void CaptureForTest();
std::vector<std::string> EventsForTest();

}  // namespace speaker
