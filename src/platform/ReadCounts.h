#pragma once
// Tests and the headless runner only: what a run reads (pread) and maps (mmap) of one file, by any of its
// names, counted through the read and map stand-ins (WriteTestHooks.h), for the checks that a reader reads
// each byte of its record file once.
#include <string>

namespace qb {

struct ReadCounts {
    long long read = 0;   // bytes read
    long long mapped = 0; // bytes mapped
    long long size = 0;   // the file's size when the counting began
};

// Counts from now on what is read and mapped of the file path names (its device and inode now; a file that
// is not there is one nothing reads), in place of any read and map stand-ins set before. One file at a time.
void CountReadsOf(const std::string& path);
// What was counted since CountReadsOf.
ReadCounts CountedReads();
// Ends the counting: the system's calls are put back.
void StopCountingReads();

} // namespace qb
