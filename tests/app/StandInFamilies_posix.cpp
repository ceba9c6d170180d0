#include "StandInFamilies.h"

// Linux has no MS Sans Serif; DejaVu Sans is on every machine (fonts-dejavu-core) and has Cyrillic.
QStringList StandInFamilies()
{
    return {QStringLiteral("DejaVu Sans")};
}
