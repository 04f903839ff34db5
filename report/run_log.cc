#include "report/run_log.h"

#include "ground/helpers.h"
#include "ground/state.h"
#include "platform/console/screen.h"
#include "platform/dos/dos_file.h"
#include "platform/dos/dos_time.h"
#include "report/error_text.h"
#include "report/screen_layout.h"
#include "report/sweep.h"

namespace morvel {

namespace {

constexpr int32_t kProbableErrorLimit = 1000000;

std::string LogName() { return S.ArchiveDir + "MORVEL.log"; }

// A log that is a link is never written (the start-up check says it is in the way).
bool LogIsALink() { return dos::IsLink(LogName()); }

// The log, opened at its end; created with its header line when it does not exist.
dos::DosFile OpenLog() {
  dos::DosFile log;
  std::string name = LogName();
  if (FileExists(name)) {
    CheckIo(dos::OpenReadWrite(log, name), name);
    CheckIo(dos::SeekEnd(log), name);
  } else {
    CheckIo(dos::Create(log, name), name);
    CheckIo(dos::Write(log, "Morvel  V " + ProgramVersionText() + "\r\n"), name);
  }
  return log;
}

void Put(dos::DosFile& log, const std::string& text) { CheckIo(dos::Write(log, text), LogName()); }

void CloseLog(dos::DosFile& log) { CheckIo(dos::Close(log), LogName()); }

std::string DateText() { return FormatDate(S.StartDate.day, S.StartDate.month, S.StartDate.year); }

std::string EntryOutcome(const TableEntry& e, bool* probableError) {
  if (e.OldSize > e.NewSize) {
    int64_t gained = static_cast<int64_t>(e.OldSize) - e.NewSize;
    Table.GainedTotal += gained;
    if (gained > kProbableErrorLimit) {
      *probableError = true;
      return "PROBABLE ERROR - Check";
    }
    return " gained " + RightAligned(gained, 6) + " bytes";
  }
  if (e.OldSize == e.NewSize) return " no change ";
  int64_t lost = static_cast<int64_t>(e.NewSize) - e.OldSize;
  Table.LostTotal += lost;
  if (lost > kProbableErrorLimit) {
    *probableError = true;
    return "PROBABLE ERROR - Check";
  }
  return " lost   " + RightAligned(lost, 6) + " bytes";
}

std::string DurationPart(const dos::DateTime& end) {
  long duration = (end.hour * 3600L + end.minute * 60L + end.second) -
                  (S.StartTime.hour * 3600L + S.StartTime.minute * 60L + S.StartTime.second);
  if (duration < 0) duration += 24 * 3600L;  // the run passed midnight
  long hours = duration / 3600, minutes = (duration % 3600) / 60, seconds = duration % 60;
  if (hours + minutes + seconds == 0) return "";
  std::string part = " (";
  if (hours) part += RightAligned(hours, 2) + " h ";
  if (minutes) part += RightAligned(minutes, 2) + " min. ";
  if (seconds) part += RightAligned(seconds, 2) + " sec. ";
  return part + "hard work). ";
}

// A run stopped by a fatal error still holds the archive in hand, which was never
// converted: it is neither a gain nor a loss, nor a file processed.
int PlacedCount() {
  int count = 0;
  for (int i = 1; i <= Table.EntryCount; ++i)
    if (Table.Entries[i].Placed) ++count;
  return count;
}

}  // namespace

std::string FormatDate(int day, int month, int year) {
  return std::to_string(day) + "/" + std::to_string(month) + "/" + std::to_string(year);
}

std::string FormatTime(int hour, int minute, int second) {
  return RightAligned(hour, 2) + ":" + RightAligned(minute, 2) + ":" + RightAligned(second, 2);
}

void RunReport() {
  if (LogIsALink()) return;
  bool probableError = false;
  dos::DosFile log = OpenLog();
  int processed = PlacedCount();
  if (processed > 0)
    Put(log, "The following files were processed on the " + DateText() + " at " +
                 FormatTime(S.StartTime.hour, S.StartTime.minute, S.StartTime.second) + "\r\n");
  else if (!S.ShortLog)
    Put(log, "Used (but no file processed) on the " + DateText() + "\r\n");
  for (int i = 1; i <= Table.EntryCount; ++i) {
    const TableEntry& e = Table.Entries[i];
    if (e.Status != 'X' || !e.Placed) continue;
    Put(log, PadName(e.OldName) + " " + EntryOutcome(e, &probableError) + "\r\n");
    if (!e.Note.empty()) Put(log, e.Note + "\r\n");
  }
  if (!probableError && Table.GainedTotal > Table.LostTotal)
    Put(log, "===============> And the winner is  *** " +
                 RightAligned(Table.GainedTotal - Table.LostTotal, 6) +
                 " bytes ***\r\n");
  else if (!probableError && Table.LostTotal > Table.GainedTotal)
    Put(log, "===============> Yep, just lost another " +
                 RightAligned(Table.LostTotal - Table.GainedTotal, 6) +
                 " bytes on that hard disk !\r\n");
  dos::DateTime end = dos::Now();
  if (!S.ShortLog)
    Put(log, "finished at " + FormatTime(end.hour, end.minute, end.second) + DurationPart(end));
  if (processed > 0)
    Put(log, RightAligned(processed, 3) + " files processed.\r\n");
  else if (!S.ShortLog)
    Put(log, "\r\n");
  CloseLog(log);
}

void ProblemLog(const std::string& text) {
  S.ArchiveDir = AddBackslash(S.ArchiveDir);
  screen::ErrorLine(text);
  if (ArchiveRecord* r = RecordInHand(); r && r->Problem.empty()) r->Problem = text;
  if (S.DryRun) {
    DryRunLine(text);
    return;
  }
  S.SoundOn = true;
  if (LogIsALink()) return;
  dos::DosFile log = OpenLog();
  dos::DateTime now = dos::Now();
  Put(log, "**** PROBLEM **** the " + DateText() + " at " +
               FormatTime(now.hour, now.minute, now.second) + "\r\n");
  Put(log, text + "\r\n");
  CloseLog(log);
  PlaySweep();
}

void NoteLog(const std::string& text) {
  S.ArchiveDir = AddBackslash(S.ArchiveDir);
  if (S.DryRun) {
    DryRunLine(text);
    return;
  }
  if (LogIsALink()) return;
  dos::DosFile log = OpenLog();
  Put(log, text + "\r\n");
  CloseLog(log);
}

}  // namespace morvel
