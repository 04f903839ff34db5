#include "scanning/alarm.h"

#include "ground/state.h"
#include "platform/dos/dos_file.h"
#include "report/error_text.h"
#include "report/run_log.h"

namespace morvel {

void WriteAlarmFile() {
  std::string name = S.ArchiveDir + "ALARM.MVX";
  dos::DosFile file;
  if (dos::OpenRead(file, name) == 0) {
    dos::CloseUnwritten(file);
    return;  // the first alarm stays on record until the operator removes the file
  }
  std::string text = "ERROR WITH VIRUS SCANNING on the  " +
                     FormatDate(S.StartDate.day, S.StartDate.month, S.StartDate.year) + "\r\n" +
                     "File was  " + Table.Entries[Table.EntryCount].OldName + "\r\n" +
                     "Morvel " + ProgramVersionText() + "\r\n";
  CheckIo(dos::Create(file, name), name);
  CheckIo(dos::Write(file, text), name);
  CheckIo(dos::Close(file), name);
}

}  // namespace morvel
