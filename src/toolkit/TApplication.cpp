#include "TApplication.h"

#include "Dispatch.h"
#include "base/ApplicationWindow.h"
#include "base/ShowRequest.h"
#include "base/Win1251.h"
#include "base/WindowOwner.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QMessageBox>
#include <QPixmap>
#include <vector>

TApplication *Application = nullptr;

namespace {

// The main icon is stored as XPM source. Its quoted strings are handed to QImage's own XPM parser directly:
// going through QImageReader would first load the image format plugins, which costs more at start-up than
// everything else the icon needs.
QIcon MainIcon()
{
    QFile file(QStringLiteral(":/MAINICON"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray source = file.readAll();
    std::vector<QByteArray> strings;
    // Takes the text between each pair of quotes and skips whatever lies outside them; a last
    // quote without a partner ends the scan.
    for (qsizetype at = source.indexOf('"'); at >= 0;) {
        const qsizetype end = source.indexOf('"', at + 1);
        if (end < 0)
            break;
        strings.push_back(source.mid(at + 1, end - at - 1));
        at = source.indexOf('"', end + 1);
    }
    // These pointers borrow the bytes held in `strings`, which must stay unchanged until the image
    // has been built.
    std::vector<const char *> lines;
    for (const QByteArray &string : strings)
        lines.push_back(string.constData());
    lines.push_back(nullptr);
    const QImage image(lines.data());
    return image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image));
}

} // namespace

AnsiString TApplication::TitleFromFileName(const QString &path)
{
    // "PROJECT1.exe" gives "Project1", and "My.App.exe" gives "My" because the first dot cuts.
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
    // "Failed" gains a full stop, while "Failed!" and "Failed." stay, as "!" (0x21) sorts below
    // "." (0x2E). The cast keeps Cyrillic bytes above 0x7F from comparing as negative where char
    // is signed.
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
    const QIcon icon = MainIcon();
    if (!icon.isNull())
        QApplication::setWindowIcon(icon);
    Dispatch::SetExceptionDisplay([this](std::exception_ptr error) { ShowError(error); });
    // Only where the forms are the system's own windows (not on the offscreen platform of the tests).
    m_ownWindow = QGuiApplication::platformName() == QLatin1String("windows")
        && CreateApplicationWindow(Win1251::ToDisplay(Title), [this] {
               if (MainForm)
                   Dispatch::Run([this] { MainForm->Close(); });
           });
}

TApplication::~TApplication()
{
    while (!m_forms.empty()) {
        OwnedForm owned = std::move(m_forms.back());
        m_forms.pop_back();
        delete owned.form;
        owned.resetGlobal();
    }
    // After the forms: the system destroys what a window owns with it.
    if (m_ownWindow)
        DestroyApplicationWindow();
    Dispatch::SetExceptionDisplay(nullptr);
    if (Application == this)
        Application = nullptr;
}

void TApplication::AddForm(TForm *form, std::function<void()> resetGlobal)
{
    m_forms.push_back({form, std::move(resetGlobal)});
    if (!MainForm)
        MainForm = form;
    else if (!m_ownWindow && WindowsOwnedByMainWindow())
        form->setParent(MainForm, form->windowFlags()); // still a window of its own, owned by the main one
}

void TApplication::Run()
{
    if (!MainForm || m_terminated)
        return;
    // The show request the program was started with counts for the main form only.
    const ShowRequest request = StartupShowRequest();
    if (request == ShowRequest::Minimized && m_ownWindow) {
        // The taskbar button alone; the main form comes, in its stored state, when the user restores it.
        ShowApplicationWindow(true, [this] {
            if (MainForm && !m_terminated)
                MainForm->Show();
        });
    } else {
        ShowApplicationWindow(false, {});
        if (request == ShowRequest::Maximized)
            MainForm->WindowState = wsMaximized;
        else if (request == ShowRequest::Minimized)
            MainForm->WindowState = wsMinimized;
        MainForm->Show();
    }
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
    if (m_ownWindow) {
        ShowApplicationWindow(false, {});
        OwnByApplicationWindow(box.winId());
    }
    box.exec();
}

void TApplication::Adopt(TForm &form)
{
    if (m_ownWindow)
        OwnByApplicationWindow(form.winId());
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
