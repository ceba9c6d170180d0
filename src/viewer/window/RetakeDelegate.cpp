#include "viewer/window/RetakeDelegate.h"

#include "viewer/core/AttemptsModel.h"

void RetakeDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    if (index.data(AttemptsModel::RetakeRole).toBool())
        option->backgroundBrush = Tint();
    // A void attempt stays in the list, greyed, so that it reads as set aside.
    if (index.data(AttemptsModel::VoidRole).toBool()) {
        option->palette.setColor(QPalette::Text, Void());
        option->palette.setColor(QPalette::HighlightedText, Void().lighter(160));
        option->font.setItalic(true);
    }
}
