/*
 * Lays out aligned children by shrinking a free rectangle from its edges. AlignedChildren collects
 * the children that take part, then AlignControls goes through that list once for each kind of
 * alignment, and a control placed at an edge takes its size off the space left for those after it.
 */
#include "Align.h"

#include "TComponent.h"

#include <QWidget>
#include <algorithm>
#include <vector>

namespace {

struct AlignedChild {
    QWidget *widget;
    TAlign align;
};

std::vector<AlignedChild> AlignedChildren(QWidget *parent)
{
    std::vector<AlignedChild> result;
    for (QObject *object : parent->children()) {
        auto *widget = qobject_cast<QWidget *>(object);
        // Children that are not widgets, such as layouts, give null here.
        if (!widget || widget->isWindow())
            continue;
        // A child not yet shown is hidden too; only one hidden explicitly (Visible false) is left out.
        if (widget->isHidden() && widget->testAttribute(Qt::WA_WState_ExplicitShowHide))
            continue;
        auto *control = dynamic_cast<TControl *>(widget);
        if (control && control->Align != alNone)
            result.push_back({widget, control->Align});
    }
    return result;
}

} // namespace

void AlignControls(QWidget *parent, QRect clientRect)
{
    if (!parent)
        return;
    // Edges of the space still free, right and bottom exclusive; kept apart from QRect's inclusive corners.
    int left = clientRect.x();
    int top = clientRect.y();
    int right = left + std::max(0, clientRect.width());
    int bottom = top + std::max(0, clientRect.height());
    // Controls larger than the space push the edges past each other. With a height of 50, an alTop
    // of 40 and an alBottom of 30 leave top at 40 and bottom at 20, and the free height is 0, not
    // -20.
    const auto freeWidth = [&] { return std::max(0, right - left); };
    const auto freeHeight = [&] { return std::max(0, bottom - top); };

    const std::vector<AlignedChild> children = AlignedChildren(parent);
    // The order of kinds decides who gets the corners. In a 200 by 100 area, an alTop of height 20
    // and an alBottom of height 30 leave alLeft the rows from 20 to 70, a height of 50.
    for (TAlign kind : {alTop, alBottom, alLeft, alRight, alClient}) {
        for (const AlignedChild &child : children) {
            if (child.align != kind)
                continue;
            QWidget *widget = child.widget;
            const int width = widget->width();
            const int height = widget->height();
            switch (kind) {
            case alTop:
                widget->setGeometry(left, top, freeWidth(), height);
                top += height;
                break;
            case alBottom:
                widget->setGeometry(left, bottom - height, freeWidth(), height);
                bottom -= height;
                break;
            case alLeft:
                widget->setGeometry(left, top, width, freeHeight());
                left += width;
                break;
            case alRight:
                widget->setGeometry(right - width, top, width, freeHeight());
                right -= width;
                break;
            // Nothing is taken off the free space here, so several alClient children get the same
            // rectangle.
            case alClient:
                widget->setGeometry(left, top, freeWidth(), freeHeight());
                break;
            case alNone:
                break;
            }
        }
    }
}
