#pragma once
// A text laid out in lines of a given width, as the program's wrapping labels and panels show it.
#include <QTextLayout>

namespace qb {

// Lays out layout's text in lines of width pixels, broken at blanks and after slashes, and within a word only
// where the word is wider than a line; returns the height of the lines, rounded up.
int BreakIntoLines(QTextLayout& layout, int width);

} // namespace qb
