#include "viewer/window/RetakeDelegate.h"

#include "viewer/core/AttemptsModel.h"

void RetakeDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    if (index.data(AttemptsModel::RetakeRole).toBool())
        option->backgroundBrush = Tint();
}
