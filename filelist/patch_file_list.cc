#include "filelist/patch_file_list.h"

#include <string>

#include "filelist/rename_pass.h"
#include "ground/helpers.h"
#include "ground/state.h"
#include "platform/dos/dos_file.h"
#include "platform/dos/dos_path.h"
#include "platform/dos/dos_text.h"
#include "platform/dos/ownership.h"
#include "platform/host/dos_error.h"
#include "platform/host/file_lock.h"
#include "platform/host/host_env.h"
#include "platform/host/process_control.h"
#include "report/cursor.h"
#include "report/error_text.h"
#include "report/run_log.h"
#include "report/screen_layout.h"

// The list is read once into memory, every entry's pass runs there in table order, and
// the result is written once. The board never sees a half-made list:
// - "ARCPATCH.mvx" is made in the list's own directory (on its own drive), written
//   completely and closed, and only then renamed over the list in one atomic step. A stop
//   at any moment leaves either the old list or the new one, whole, at FileListPath.
// - A read-only list is refused before anything is written: the rename could not replace
//   it (DOS answers 5, access denied), so the program stops with 5 at once, the list as it
//   was and no temporary file made. With no entry the list is not rewritten at all, so a
//   read-only list is then no fault.
// - When writing or renaming the temporary file fails, it is erased before the stop.
// - A file of the temporary file's name that is there already (an upload) is somebody
//   else's and is not written over: a read-only one cannot be made anew, which stops the
//   program with 5; any other is left as it is, and so is the list, with a problem entry.
// - What follows a Ctrl-Z inside the list (an editor's end mark, lines added after it by
//   another tool) is no text to rename but is the board's too: it is written back from
//   the Ctrl-Z on as read. A Ctrl-Z as the last byte only ends the text and is dropped.

namespace morvel {

namespace {

constexpr const char* kTempName = "ARCPATCH.mvx";
constexpr size_t kWriteBlock = 1 << 16;

// Erases what was made of the temporary file, then stops with `error`.
void AbandonTemp(dos::DosFile& file, const std::string& tempPath, int error) {
  // `error` is what is reported: the close and erase of what it left are a clean-up.
  static_cast<void>(dos::Close(file));
  static_cast<void>(dos::Erase(tempPath));
  CheckIo(error, tempPath);
}

void WriteTemp(const ListInMemory& list, const std::string& afterText,
               const std::string& tempPath) {
  dos::DosFile file;
  CheckIo(dos::Create(file, tempPath), tempPath);
  std::string block;
  block.reserve(kWriteBlock + 512);
  for (const std::string& line : list.Lines) {
    block += line;
    block += "\r\n";
    if (block.size() >= kWriteBlock) {
      if (int error = dos::Write(file, block)) AbandonTemp(file, tempPath, error);
      block.clear();
    }
  }
  block += afterText;
  if (!block.empty())
    if (int error = dos::Write(file, block)) AbandonTemp(file, tempPath, error);
  if (int error = dos::Close(file)) AbandonTemp(file, tempPath, error);
}

// The file the new list replaces: the list itself, or the file a list that is a link leads
// to when that lies in the file area; a link that leads outside it is left as it is, and
// the log says why.
bool ListInTheArea(const std::string& path, std::string* written) {
  *written = path;
  if (!dos::IsLink(path)) return true;
  std::string target = dos::LinkedFile(path), area = dos::LinkedFile(StripBackslash(S.MainDir));
  if (!target.empty() && !area.empty() && target.compare(0, area.size() + 1, area + "/") == 0) {
    *written = dos::HostToDos(target);
    return true;
  }
  ProblemLog(path + " is a link to " + (target.empty() ? std::string("nothing") : target) +
             ", outside the file area: the list is left as it is");
  return false;
}

// How long the board's software may hold the list before it is left as it was:
// MORVEL_LIST_WAIT seconds, 60 unless set.
int ListWaitSeconds() {
  std::string setting = dos::GetEnv("MORVEL_LIST_WAIT");
  bool digits = !setting.empty() && setting.size() < 7 &&
                setting.find_first_not_of("0123456789") == std::string::npos;
  return digits ? std::stoi(setting) : 60;
}

bool TakeLock(dos::FileLock& lock, const std::string& dosPath) {
  std::string error;
  if (lock.Take(dos::ResolveHost(dosPath), ListWaitSeconds(), &error)) return true;
  ProblemLog(error + "; the list is left as it was");
  return false;
}

// Lines added to the old list by a program that did not wait for its lock (or had it
// open before) came after the read: they are added to the new list as they were written.
void CatchUp(const dos::FileLock& old, int64_t seen, dos::FileLock& fresh, const std::string& written) {
  std::string more, error;
  while (seen >= 0 && old.Size() > seen && old.ReadFrom(seen, &more) && !more.empty()) {
    if (!fresh.Append(more, &error)) {
      ProblemLog(written + ": " + error);
      return;
    }
    seen += static_cast<int64_t>(more.size());
  }
}

}  // namespace

void PatchFileList() {
  CursorOff();
  int32_t LinesTotal = 0;
  const std::string path = S.FileListPath;
  int renames = Table.EntryCount + static_cast<int>(EarlierConversions.size());

  // The board's lock on the list is held from before the list is read until the new one
  // has replaced it, so that no line the board adds meanwhile is lost.
  std::string written = path;
  dos::FileLock held;
  uint8_t attributes = 0;
  if (renames > 0 && dos::GetAttributes(path, &attributes) == 0) {
    if (attributes & dos::kAttrReadOnly) {
      ProblemLog(path + " is read-only: the new names cannot be written into it");
      CheckIo(dos::kAccessDenied, path);
    }
    if (!ListInTheArea(path, &written) || !TakeLock(held, written)) {
      CursorOn();
      return;
    }
  }
  const int64_t sizeRead = held.Size();

  dos::TextReader source;
  if (dos::OpenText(source, path) != 0) {
    ProblemLog(path + " not found");
    return;
  }
  ListInMemory list;
  std::string line, afterText;
  for (;;) {
    int error = 0;
    bool more = dos::NextLine(source, &line, &error);
    if (error) {
      dos::CloseUnwritten(source.file);
      CheckIo(error, path);
    }
    if (!more) break;
    list.Lines.push_back(line);
    ++LinesTotal;
  }
  if (int error = dos::RestAfterText(source, &afterText)) {
    dos::CloseUnwritten(source.file);
    CheckIo(error, path);
  }
  CheckIo(dos::CloseText(source), path);

  // A 32-bit count, as the progress has always been reckoned (it wraps only beyond
  // two thousand million line reads).
  LinesTotal = static_cast<int32_t>(static_cast<uint32_t>(LinesTotal) * renames);
  int32_t LinesDone = 0;
  StatusLine("Reading and patching " + path);

  if (renames > 0) {
    list.Entries.resize(1);
    for (int i = 1; i <= Table.EntryCount; ++i)
      list.Entries.push_back({Table.Entries[i].OldName, Table.Entries[i].NewName});
    for (const auto& e : EarlierConversions) list.Entries.push_back({e.OldName, e.NewName});
    IndexOldNames(list);
    for (int i = 1; i <= renames; ++i) RenamePass(list, i, LinesDone, LinesTotal);

    std::string dir, name, ext;
    dos::SplitPath(written, &dir, &name, &ext);
    const std::string tempPath = dir + kTempName;
    uint8_t taken = 0;
    if (dos::IsLink(tempPath) || (dos::GetAttributes(tempPath, &taken) == 0 && !(taken & dos::kAttrReadOnly))) {
      ProblemLog(tempPath + " is in the way: Morvel writes a file of that name to rewrite " + path +
                 ", which is left as it was");
      CursorOn();
      return;
    }
    dos::Ownership kept;
    bool known = dos::GetOwnership(written, &kept);
    WriteTemp(list, afterText, tempPath);
    // The board's user appends to the list: it keeps its owner, group and mode.
    std::string why;
    if (known && !dos::SetOwnership(tempPath, kept, &why)) ProblemLog(written + " rewritten, but " + why);
    // The new list is locked before it takes the name: the board waits on it, not on the old.
    dos::FileLock fresh;
    std::string unlocked;
    fresh.Take(dos::ResolveHost(tempPath), ListWaitSeconds(), &unlocked);
    dos::RunTestHook("MORVEL_TEST_LIST_HOOK", dos::ResolveHost(written));
    if (int error = dos::Rename(tempPath, written)) {
      static_cast<void>(dos::Erase(tempPath));  // the rename's error is the one reported
      CheckIo(error, written);
    }
    CatchUp(held, sizeRead, fresh, written);
  }
  CursorOn();
}

}  // namespace morvel
