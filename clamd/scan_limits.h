// The limits the run's own daemon and clamscan scan with, as clamd.conf lines and as
// clamscan switches, and the alerts that make what they did not look at a verdict of its
// own (Heuristics.Limits.Exceeded.*, Heuristics.Encrypted.*) instead of OK.
#pragma once

namespace clamd {

struct ScanLimit {
  const char* option;  // clamd.conf
  const char* flag;    // clamscan
  const char* value;
};

inline constexpr ScanLimit kScanLimits[] = {
    {"MaxFileSize", "--max-filesize", "100M"},  // a member larger than this is not scanned
    {"MaxScanSize", "--max-scansize", "400M"},  // nor what an archive holds beyond this
    {"MaxRecursion", "--max-recursion", "17"},  // archives inside archives
    {"MaxFiles", "--max-files", "10000"},
    {"MaxScanTime", "--max-scantime", "120000"},  // milliseconds for one file
    {"AlertExceedsMax", "--alert-exceeds-max", "yes"},
    {"AlertEncrypted", "--alert-encrypted", "yes"},
};

}  // namespace clamd
