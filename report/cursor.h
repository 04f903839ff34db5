// The text cursor: hidden while the panel is shown, shown again at every way out.
#pragma once

namespace morvel {

void CursorOff();
void CursorOn();

}  // namespace morvel
