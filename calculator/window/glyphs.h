// The pictures of the calculator's buttons, the tool bar and the window icon, drawn in code
// with QPainter.  Each picture is an icon whose engine paints at whatever pixel size Qt asks
// for, so the pictures stay crisp at any device pixel ratio.
#pragma once

#include <QIcon>
#include <QRectF>

#include "commands.h"

class QColor;
class QPainter;

// The ink of a formula role on a light (dark == false) or a dark button face.  Each ink has
// a contrast of at least 4.5 : 1 against the faces of the usual light and dark palettes.
QColor GlyphColor(GlyphRole role, bool dark);

// Paints a command's formula (CommandInfo::glyph) centred in `rect`, in the inks for a light
// or a dark face.  Returns false, painting nothing, for an empty formula ("AuTo", which shows
// a caption).
bool PaintCommandGlyph(QPainter& painter, const QRectF& rect, const GlyphFormula& glyph, bool dark);

// The formula as an icon; a null icon for an empty formula.
QIcon CommandGlyph(const GlyphFormula& glyph, bool dark);

enum class ToolGlyph { Clear, Homepage };
QIcon ToolBarGlyph(ToolGlyph which);

// The program's icon: a bracketed matrix on a sky-blue tile.
QIcon ApplicationIcon();
