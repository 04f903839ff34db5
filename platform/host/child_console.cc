/*
 * Keeps one process-wide copy of the console's callbacks, replaced whole at each set.
 */
#include "platform/host/child_console.h"

namespace dos {

namespace {

ChildConsole childConsole;

}  // namespace

void SetChildConsole(const ChildConsole& console) { childConsole = console; }

const ChildConsole& CurrentChildConsole() { return childConsole; }

}  // namespace dos
