#pragma once
// The process-wide run state through which the shell, the filters and the tools hand each other
// file names, counters and flags. One object, owned here, reset by tests.
#include <cstdint>
#include <string>

namespace qb {

struct RunState {
    // Texts (file content is bytes; paths are in the local 8-bit encoding).
    std::string gsAppPath;
    std::string gsBaseName;
    std::string gsStartTime, gsFinishTime;
    std::string gsErrNum, gsErrDesc;
    std::string gsWorkFile;
    std::string gsInFile;
    std::string gsKeepFile;
    std::string gsLine, gsPrevLine;
    std::string gsNdxFile;
    std::string gsOutFile;
    std::string gsProFile;
    std::string gsSearchText;
    std::string gsViewMode;
    std::string gsTag; // the sort's field tag

    // Numbers.
    std::int32_t glStartSecs = 0, glFinishSecs = 0, glElapsedSecs = 0;
    std::int32_t glExist = 0;
    std::int32_t glLineCount = 0;
    std::int32_t glRecCount = 0;
    std::int32_t glCurRec = 0;
    std::int32_t glNumRecs = 0;
    std::int32_t giCancel = 0;
    std::int32_t giKeepDirty = 0, giOrderDirty = 0;
    std::int32_t giAbort = 0;

    // Every text to "" (shut-down); numbers are left as they are.
    void ClearStrings();
    // Everything back to its start value (tests).
    void Reset() { *this = RunState{}; }

    // Records a trapped error: the number with a leading blank (the sign position) and its text.
    void RecordError(int number, const std::string& description);
};

RunState& Rs();

// Sets every text of the run state to "".
void ClearGlobalStrings();

} // namespace qb
