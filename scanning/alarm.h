// The alarm file left beside the archives after a virus report.
#pragma once

namespace morvel {

void WriteAlarmFile();

}  // namespace morvel
