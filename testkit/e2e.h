// The kit as the end-to-end tests use it: built binaries run in a temporary file area on
// archives made at test time, read back by independent readers. The names are the kit's
// own in the namespace e2e; the file area is a scratch directory.
#pragma once
#include "testkit/built_programs.h"
#include "testkit/eicar.h"
#include "testkit/files.h"
#include "testkit/hand_made_archives.h"
#include "testkit/independent_readers.h"
#include "testkit/installation.h"
#include "testkit/run_program.h"
#include "testkit/sample_tree.h"
#include "testkit/scratch_dir.h"
#include "testkit/test_bytes.h"

namespace e2e {

using namespace testkit;
using Area = ScratchDir;

}  // namespace e2e
