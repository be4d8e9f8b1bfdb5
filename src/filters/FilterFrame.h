#pragma once
// The filter run frame: the entry procedures of the filters that show their progress in frmFilter.
// Each asks for the capture, runs its host's engine with frmFilter as the progress sink, and ends with
// the result paths and OK, with the zero-records message, or (Cancel, error) with its outputs deleted.
#include <cstdint>
#include <functional>

namespace qb {

enum class FilterHost;

void FilterDialogAll(); // command 100
void FilterOrbit();     // command 1100
void FilterSTN();       // command 1300

void RunFilterFrame(FilterHost host);

// Tests: runs at every yield of a filter run with the lines read so far, after the odometers are
// repainted and before the cancel flag is read.
void SetFilterYieldHook(std::function<void(std::int64_t lines)> hook);

} // namespace qb
