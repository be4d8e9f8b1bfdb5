#pragma once
// The entry procedures of the Dialog specified-types filters: the input choices that open their
// type-choice windows, and the runs that their Begin buttons send.
namespace qb {

void GetPikInputFile(); // command 200
void FilterDialogPik(); // command 201
void GetSepInputFile(); // command 300
void FilterDialogSep(); // command 301

} // namespace qb
