#include "TApplication.h"

#include "Dispatch.h"
#include "Win1251.h"

#include <QApplication>
#include <QFileInfo>
#include <QIcon>
#include <QMessageBox>

TApplication *Application = nullptr;

AnsiString TApplication::TitleFromFileName(const QString &path)
{
    QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    if (name.size() > 1)
        name = name.left(1) + name.mid(1).toLower();
    return Win1251::FromDisplay(name);
}

AnsiString TApplication::ErrorBoxText(const AnsiString &message)
{
    if (!message.IsEmpty() && static_cast<unsigned char>(message.View().back()) > '.')
        return message + "."_ansi;
    return message;
}

TApplication::TApplication()
    : Title(TitleFromFileName(QCoreApplication::applicationFilePath()))
{
    Application = this;
    Name = "Application"_ansi;
    QApplication::setQuitOnLastWindowClosed(false);
    const QIcon icon(QStringLiteral(":/MAINICON"));
    if (!icon.isNull())
        QApplication::setWindowIcon(icon);
    Dispatch::SetExceptionDisplay([this](std::exception_ptr error) { ShowError(error); });
}

TApplication::~TApplication()
{
    while (!m_forms.empty()) {
        OwnedForm owned = std::move(m_forms.back());
        m_forms.pop_back();
        delete owned.form;
        owned.resetGlobal();
    }
    Dispatch::SetExceptionDisplay(nullptr);
    if (Application == this)
        Application = nullptr;
}

void TApplication::AddForm(TForm *form, std::function<void()> resetGlobal)
{
    m_forms.push_back({form, std::move(resetGlobal)});
    if (!MainForm)
        MainForm = form;
}

void TApplication::Run()
{
    if (!MainForm || m_terminated)
        return;
    MainForm->Show();
    if (m_terminated)
        return;
    m_running = true;
    QApplication::exec();
    m_running = false;
}

void TApplication::Terminate()
{
    m_terminated = true;
    if (m_running)
        QCoreApplication::exit(0);
}

void TApplication::ShowException(const Exception &e)
{
    QMessageBox box(QMessageBox::Critical, Win1251::ToDisplay(Title),
        Win1251::ToDisplay(ErrorBoxText(e.Message)), QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void TApplication::ShowError(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const Exception &e) {
        ShowException(e);
    } catch (const std::bad_alloc &) {
        ShowException(Exception("Out of memory"_ansi));
    } catch (const std::exception &e) {
        ShowException(Exception(AnsiString(e.what())));
    } catch (...) {
        ShowException(Exception("Unknown error"_ansi));
    }
}
