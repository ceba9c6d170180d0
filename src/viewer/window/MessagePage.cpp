/*
 * Shows a centred message with its buttons and lets the caller change the text. Clicks are passed
 * on as the page's own signals, so opening a journal or choosing a file is left to whoever
 * listens.
 */
#include "viewer/window/MessagePage.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

MessagePage::MessagePage(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    m_message = new QLabel(this);
    m_message->setWordWrap(true);
    m_message->setTextFormat(Qt::PlainText); // a server's words may quote what a row holds
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont font = m_message->font();
    font.setPointSizeF(font.pointSizeF() * 1.2);
    m_message->setFont(font);
    auto *again = new QPushButton(QStringLiteral("Открыть журнал снова"), this);
    connect(again, &QPushButton::clicked, this, &MessagePage::retry);
    m_file = new QPushButton(QStringLiteral("Выбрать файл журнала…"), this);
    m_file->hide();
    connect(m_file, &QPushButton::clicked, this, &MessagePage::chooseFile);
    // With an equal stretch at the bottom this keeps the text and buttons in the middle of the
    // page's height.
    layout->addStretch();
    layout->addWidget(m_message);
    layout->addWidget(again, 0, Qt::AlignHCenter);
    layout->addWidget(m_file, 0, Qt::AlignHCenter);
    layout->addStretch();
}

void MessagePage::Show(const QString &text, bool offerFile)
{
    // Set on each call, so a button offered for one message does not stay for the next.
    m_file->setVisible(offerFile);
    m_message->setText(text);
    m_message->setAccessibleName(text);
}
