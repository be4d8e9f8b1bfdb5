#pragma once
// The pictures of the tool-bar buttons and the program's own icon. Every button face of every tool bar is
// drawn here, in one family look: a small glyph in the caption's colour on a light fill; the down face is
// the same glyph in the hover colour.
#include <QColor>
#include <QIcon>

namespace qb {

// What a button's picture shows.
enum class Glyph {
    // The main window's filter bar: the one funnel under a tag naming the host.
    FilterAdHoc,
    FilterBrs,
    FilterDataStar,
    FilterDialog,
    FilterDjnr,
    FilterNlm,
    FilterOrbit,
    FilterOvid,
    FilterStn,
    // The main window's other bars.
    Lens,
    Page,
    Viewer,
    Terminal,
    Gear,
    Help,
    Exit,
    // The sifter.
    Jump,
    First,
    Last,
    Previous,
    Next,
    KeepExpress,
    Keep,
    Unkeep,
    WriteKept,
    Order,
    OrderToggle,
    WriteOrder,
    // The file viewer (with Terminal, Lens, Jump, Help and Exit).
    Open,
    Split,
    Copy,
    RepeatFind,
    Step,
    Top,
    Bottom,
    Font,
};

// Side of a face in pixels.
inline constexpr int kFaceSize = 24;

// Caption colours of the faces: colour 3 of the 16-colour palette at rest, colour 5 under the pointer.
inline QColor FaceUpColour() {
    return QColor(0, 128, 128);
}
inline QColor FaceDownColour() {
    return QColor(128, 0, 128);
}

// The button's face: the up face at rest, the down face while the pointer is over it.
QIcon ToolFace(Glyph glyph, bool down);
// The program's own icon: every window's icon, the splash picture and the about box's picture.
QIcon ProgramIcon();

} // namespace qb
