// The console's part in the programs Morvel starts, handed down by the console when it
// starts, so that what starts programs never includes the console.
#pragma once
#include <string>

namespace dos {

// The console's part in a child that prints on the screen, given by the console when it
// starts (screen::Init): `beforeChild` brings the screen up to date before the child
// starts, `show` writes what the child prints. Without one, nothing is flushed
// and what the child prints is dropped.
struct ChildConsole {
  void (*beforeChild)() = nullptr;
  void (*show)(const std::string& text) = nullptr;
};
void SetChildConsole(const ChildConsole& console);
// The one given last (an empty one when none was).
const ChildConsole& CurrentChildConsole();

}  // namespace dos
