#include "SansFamilies.h"

// Microsoft Sans Serif: TrueType on every Windows since 2000, with Cyrillic, drawn to MS Sans Serif's
// metrics, and it scales with a display at 125% or 150%, as school PCs often run. Not MS Sans Serif
// itself: a raster font (.fon) of a few fixed sizes, which Qt's GDI font engine draws one size too large
// (it lists a raster size by its cell height and asks GDI for that as the character height) and without a
// single Russian letter (it looks a raster font's glyphs up by the Unicode code point, within the font's
// 8-bit range), so that the letters come from another face. Tahoma, Windows' own dialog face, TrueType with
// Cyrillic on every Windows as well, stands in where Microsoft Sans Serif is missing.
QStringList SansFamilies()
{
    return {QStringLiteral("Microsoft Sans Serif"), QStringLiteral("Tahoma")};
}
