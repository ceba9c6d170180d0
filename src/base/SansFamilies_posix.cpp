#include "SansFamilies.h"

// Linux has no MS Sans Serif. DejaVu Sans (fonts-dejavu-core) is on every machine and covers Cyrillic;
// named alone, so that the font database is not searched for Windows' families it lacks.
QStringList SansFamilies()
{
    return {QStringLiteral("DejaVu Sans")};
}
