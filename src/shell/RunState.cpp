/*
 * Keeps one RunState for the whole program, made on the first call to Rs(). ClearStrings empties
 * the listed strings, and RecordError stores an error's number and description.
 */
#include "shell/RunState.h"

namespace qb {

RunState& Rs() {
    static RunState state;
    return state;
}

void RunState::ClearStrings() {
    for (std::string* s : {&gsAppPath, &gsBaseName,   &gsStartTime, &gsFinishTime, &gsErrNum,  &gsErrDesc,
                           &gsSepNdx1, &gsSepNdx2,    &gsSepNdx3,   &gsSepNdx4,    &gsSepNdx5, &gsWorkFile,
                           &gsInFile,  &gsKeepFile,   &gsLine,      &gsPrevLine,   &gsNdxFile, &gsOutFile,
                           &gsProFile, &gsSearchText, &gsTag,       &gsTmpFile,    &gsViewMode})
        s->clear();
}

void RunState::RecordError(int number, const std::string& description) {
    // For example, 53 is stored as " 53" and -5 as "-5".
    gsErrNum = (number < 0 ? "" : " ") + std::to_string(number);
    gsErrDesc = description;
}

void ClearGlobalStrings() {
    Rs().ClearStrings();
}

} // namespace qb
