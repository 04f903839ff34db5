#include "run/summary.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "ground/state.h"

namespace morvel {
namespace {

// The area is a host path: it is given as the host spells it, while the archives' names
// are code-page texts.
TEST(Summary, TheAreaIsTheHostPathAndNamesComeFromTheCodePage) {
  ResetProgramState();
  S.TargetKind = 'L';
  OpenRecord("CAF\x82.ZIP", 'Z', 100);
  CloseRecord("failed");
  SummaryStart start;
  start.area = "/srv/bbs/fichiers-\xC3\xA9t\xC3\xA9";
  nlohmann::json s = nlohmann::json::parse(SummaryJson(start, 0, 0));
  EXPECT_EQ(s["area"], "/srv/bbs/fichiers-\xC3\xA9t\xC3\xA9");
  EXPECT_EQ(s["archives"][0]["name"], "CAF\xC3\xA9.ZIP");

  start.area = "/srv/bbs/\xE9t\xE9";  // not UTF-8: read as the code page, still JSON
  s = nlohmann::json::parse(SummaryJson(start, 0, 0));
  EXPECT_EQ(s["area"], "/srv/bbs/\xCE\x98t\xCE\x98");
}

}  // namespace
}  // namespace morvel
