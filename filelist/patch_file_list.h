// The update of the board's file list at the end of a run: every archive the run
// converted is listed under its new name afterwards.
#pragma once

namespace morvel {

// Reads the list at S.FileListPath once, makes the rename pass of every conversion-table
// entry in order (RenamePass), writes the result to "ARCPATCH.mvx" beside the list and
// renames it over the list in one step. A list that cannot be opened gets the problem
// entry "<path> not found"; any other file failure stops the program.
void PatchFileList();

}  // namespace morvel
