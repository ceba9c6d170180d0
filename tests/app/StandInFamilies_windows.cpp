#include "StandInFamilies.h"

// A Windows PC has no DejaVu: its own scalable Microsoft Sans Serif, else Tahoma; not the raster
// MS Sans Serif, in which Qt finds no Russian letter.
QStringList StandInFamilies()
{
    return {QStringLiteral("Microsoft Sans Serif"), QStringLiteral("Tahoma")};
}
