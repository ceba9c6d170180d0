#pragma once

#include "app/Unit1.h"
#include "app/Unit2.h"
#include "app/Unit3.h"
#include "base/Win1251.h"
#include "toolkit/TApplication.h"

#include "ModalBoxCloser.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <string>

inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

// Runs a test in a fresh temporary folder as the current folder, where the program looks for its test file.
class TemporaryCurrentFolder {
public:
    TemporaryCurrentFolder()
        : m_previous(QDir::currentPath())
    {
        QDir::setCurrent(m_folder.path());
    }
    ~TemporaryCurrentFolder() { QDir::setCurrent(m_previous); }
    QString Path() const { return m_folder.path(); }

private:
    QTemporaryDir m_folder;
    QString m_previous;
};

// A test file's bytes in Windows-1251, from text written here as UTF-8.
inline QByteArray Bytes(const std::string &utf8)
{
    const AnsiString text
        = Win1251::FromDisplay(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
    return QByteArray(text.View().data(), text.Length());
}

// Three short questions, each with one correct option.
inline constexpr const char *threeQuestions
    = "&2 + 2 = ?\r\n#1 3\r\n#5 4\r\n#1 5\r\n$\r\n"
      "&Столица России?\r\n#5 Москва\r\n#1 Казань\r\n$\r\n"
      "&Какое слово пишется с мягким знаком?\r\n#1 мяч\r\n#1 ключ\r\n#5 ночь\r\n$\r\n";

// A name as the reader takes it (base/FilePath.h: the system's bytes on POSIX, UTF-8 on Windows) for the
// standard library's files, which read a plain string in the ANSI code page on Windows.
inline std::filesystem::path NativePath(const char *name)
{
    const std::string bytes(name);
    return std::filesystem::path(std::u8string(bytes.begin(), bytes.end()));
}

// Writes "Тест.txt" (by default under its first name) into the current folder.
inline void WriteTestFile(const QByteArray &bytes, const char *name = TestFileNames[0])
{
    std::ofstream file(NativePath(name), std::ios::binary | std::ios::trunc);
    ASSERT_TRUE(file.is_open()) << name;
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    EXPECT_TRUE(file.good());
}

// The program's three windows, created as the program creates them, in a temporary current folder.
class AppTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_application = std::make_unique<TApplication>();
        Application->Initialize();
        Application->CreateForm(Form1);
        Application->CreateForm(Form2);
        Application->CreateForm(Form3);
    }
    void TearDown() override { m_application.reset(); }

    static void Click(TButton *button) { QTest::mouseClick(button, Qt::LeftButton); }
    static void Choose(int option)
    {
        if (option < 0)
            return;
        // Options are placed by a posted request, as a user's click would find them.
        QCoreApplication::sendPostedEvents(Form2->RadioGroup1, QEvent::LayoutRequest);
        QTest::mouseClick(Form2->RadioGroup1->Button(option), Qt::LeftButton);
    }
    // ">>>" with the given option chosen first (-1: none).
    static void Answer(int option)
    {
        Choose(option);
        Click(Form2->Button1);
    }
    static QString Shown(const AnsiString &text) { return Win1251::ToDisplay(text); }
    static AnsiString Ansi(const char *utf8) { return Win1251::FromDisplay(QString::fromUtf8(utf8)); }

    TemporaryCurrentFolder m_folder;
    ModalBoxCloser m_boxes;
    std::unique_ptr<TApplication> m_application;
};
