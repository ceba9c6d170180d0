/*
 * Builds one dialog for two rulings on an attempt, setting it aside or letting it count again;
 * setAside picks the texts and whether a reason is required. Each edit of the reason runs Check,
 * which switches the OK button. The dialog stores nothing itself: Reason hands over the text.
 */
#include "viewer/window/RulingDialog.h"

#include "viewer/core/AttemptColumns.h"
#include "viewer/core/Rulings.h"
#include "viewer/core/ShownText.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

RulingDialog::RulingDialog(const AttemptRow &attempt, bool setAside, QWidget *parent)
    : QDialog(parent)
    , m_setAside(setAside)
{
    setWindowTitle(
        setAside ? QStringLiteral("Аннулировать попытку") : QStringLiteral("Восстановить попытку"));
    auto *layout = new QVBoxLayout(this);
    // A name without a space would not wrap and would widen the dialog past the screen: each text is cut
    // to a width the dialog has.
    const auto shown = [this](const QString &text, int width) {
        // Cut to 1000 characters first, so that a huge name is not measured whole; the width is in
        // pixels of the dialog's font.
        return fontMetrics().elidedText(ShownText::OneLine(text.left(1000)), Qt::ElideRight, width);
    };
    const QString who = QStringLiteral("%1, %2, %3")
                            .arg(shown(attempt.student, 360), shown(attempt.className, 120),
                                AttemptColumns::LocalTime(attempt.startedAt));
    auto *text = new QLabel(setAside
            ? QStringLiteral("Попытка «%1» останется в журнале, но не будет учитываться в "
                             "итогах, оценках и статистике. Её можно будет восстановить.\n"
                             "Причина (обязательно):")
                  .arg(who)
            : QStringLiteral("Попытка «%1» снова будет учитываться.\nПричина (необязательно):").arg(who),
        this);
    // Names are shown as typed, not read as markup, and the line breaks in the text hold.
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    layout->addWidget(text);
    m_reason = new QPlainTextEdit(this);
    m_reason->setAccessibleName(QStringLiteral("Причина"));
    m_reason->setTabChangesFocus(true);
    text->setBuddy(m_reason);
    layout->addWidget(m_reason, 1);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    m_ok->setText(setAside ? QStringLiteral("Аннулировать") : QStringLiteral("Восстановить"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_reason, &QPlainTextEdit::textChanged, this, [this] { Check(); });
    layout->addWidget(buttons);
    // textChanged has not fired yet, so the first state is set here: OK starts disabled when
    // setting aside and enabled when restoring.
    Check();
    resize(480, 240);
}

QString RulingDialog::Reason() const
{
    return m_reason->toPlainText().trimmed();
}

void RulingDialog::Check()
{
    const QString reason = Reason();
    // The length is taken after trimming, and exactly LongestReason still passes. Three spaces
    // trim to nothing: OK is then disabled when setting aside, enabled when restoring.
    m_ok->setEnabled((!m_setAside || !reason.isEmpty()) && reason.size() <= Rulings::LongestReason);
}
