#include "testkit/samples_dir.h"

namespace testkit {

std::string SamplesDir(const std::string& below) {
  std::string root = MORVEL_SAMPLES_DIR;
  return root.empty() ? "" : root + "/" + below;
}

}  // namespace testkit
