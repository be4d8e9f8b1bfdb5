#include "filters/FilterNames.h"

#include "platform/Routines.h"

namespace qb {

FilterOutputNames NameFilterOutputs(const std::string& capture) {
    FilterOutputNames names;
    names.baseName = FileNameHasPoint(capture) ? BaseNameOf(capture) : capture;
    names.pro = names.baseName + ".PRO";
    names.ndx = names.baseName + ".NDX";
    names.fsc = names.baseName + ".FSC";
    names.wrk = names.baseName + ".WRK";
    return names;
}

std::string FilterInputRefusal(const std::string& capture) {
    if (FileNameHasPoint(capture) && capture.find(".PRO") != std::string::npos)
        return "Input file must not have .PRO extension.";
    const FilterOutputNames names = NameFilterOutputs(capture);
    for (const std::string* out : {&names.pro, &names.ndx, &names.fsc, &names.wrk})
        if (SameFile(*out, capture))
            return kCaptureNamedLikeOutputs;
    // A FIFO would hold the run up until read; a folder or a device is no record file either.
    for (const std::string* out : {&names.pro, &names.ndx, &names.fsc})
        if (IsNonRegularFile(*out))
            return "The output file " + *out + " is not a regular file.";
    return {};
}

} // namespace qb
