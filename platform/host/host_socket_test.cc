/*
 * Opens one path of each kind through InputFile and checks which are taken, what the refusals say,
 * and that an accepted file reads to its end.
 */
#include "platform/host/host_socket.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "testkit/scratch_dir.h"

namespace {

TEST(HostInputFile, OpensRegularFilesOnly) {
  testkit::ScratchDir t{testkit::Cwd::kEnter};
  t.Write("FILE.TXT", "data");
  symlink((t.path + "/FILE.TXT").c_str(), (t.path + "/LINK").c_str());
  mkfifo((t.path + "/FIFO").c_str(), 0600);
  mkdir((t.path + "/DIR").c_str(), 0700);
  struct Case {
    const char* name;
    bool opens;
    const char* says;
  } cases[] = {
      {"FILE.TXT", true, ""},
      {"LINK", false, "LINK: is a link"},
      {"FIFO", false, "FIFO: not a regular file"},  // and no wait for a writer
      {"DIR", false, "DIR: not a regular file"},
      {"MISSING", false, "MISSING: No such file or directory"},
  };
  for (auto& c : cases) {
    host::InputFile file;
    std::string error;
    EXPECT_EQ(file.Open(t.path + "/" + c.name, &error), c.opens) << c.name;
    // The error starts with the full scratch path, so only its last part is looked for.
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    if (!c.opens) continue;
    // Larger than the file, so one read takes all 4 bytes and the next reports the end.
    char buffer[16];
    EXPECT_EQ(file.Read(buffer, sizeof buffer), 4);
    EXPECT_EQ(file.Read(buffer, sizeof buffer), 0);
  }
}

}  // namespace
