#include "Align.h"

void AlignControls(QWidget *, QRect) { }
