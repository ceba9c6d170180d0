#pragma once

#include <QRect>

class QWidget;

void AlignControls(QWidget *parent, QRect clientRect);
