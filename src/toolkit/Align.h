#pragma once

#include <QRect>

class QWidget;

// Places the aligned children of `parent` inside `clientRect`: first the alTop ones stacked downwards from
// the top, then alBottom upwards from the bottom, both across the full width at their own height; then
// alLeft and alRight inwards from the sides, over the height left between, at their own width; alClient
// children take what remains. Within one kind, children go in the order they were created. Children that
// are not controls, are aligned alNone, were hidden on purpose or are windows of their own stay where they
// are.
void AlignControls(QWidget *parent, QRect clientRect);
