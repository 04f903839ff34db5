#include "report/cursor.h"

#include "platform/console/screen.h"

namespace morvel {

void CursorOff() { screen::SetCursorVisible(false); }
void CursorOn() { screen::SetCursorVisible(true); }

}  // namespace morvel
