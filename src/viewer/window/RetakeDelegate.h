#pragma once

#include <QColor>
#include <QStyledItemDelegate>

// Every attempt of a student who took the same test more than once is tinted, so that retakes show at once;
// a void attempt is greyed.
class RetakeDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The tint of what asks for a look: a retake in the attempts list, and on the questions page a question
    // that fewer than half answered right.
    static QColor Tint() { return {0xFF, 0xF3, 0xCD}; }
    // The text of a void attempt.
    static QColor Void() { return {0x90, 0x90, 0x90}; }

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
};
