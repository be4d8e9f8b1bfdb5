/*
 * Holds the single RunState, built on the first Rs() call, and its clearing and error recording.
 */
#include "run/RunState.h"

namespace qb {

RunState& Rs() {
    static RunState state;
    return state;
}

void RunState::ClearStrings() {
    for (std::string* s :
         {&gsAppPath, &gsBaseName, &gsStartTime, &gsFinishTime, &gsErrNum, &gsErrDesc, &gsWorkFile, &gsInFile,
          &gsKeepFile, &gsLine, &gsPrevLine, &gsNdxFile, &gsOutFile, &gsProFile, &gsSearchText, &gsViewMode})
        s->clear();
}

void RunState::RecordError(int number, const std::string& description) {
    // Error 7 is recorded as " 7"; -1 as "-1", the minus taking the blank's place.
    gsErrNum = (number < 0 ? "" : " ") + std::to_string(number);
    gsErrDesc = description;
}

void ClearGlobalStrings() {
    Rs().ClearStrings();
}

} // namespace qb
