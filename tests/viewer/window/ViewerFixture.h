#pragma once

#include "JournalFixture.h"
#include "app/Unit2.h"
#include "base/Win1251.h"
#include "toolkit/TApplication.h"
#include "viewer/window/TestCatalog.h"

#include <QFile>
#include <QTemporaryDir>
#include <memory>

// The program's hidden test window, which the reader of test files fills.
class ReaderWindow {
public:
    ReaderWindow()
        : m_application(std::make_unique<TApplication>())
    {
        Application->CreateForm(Form2);
    }

private:
    std::unique_ptr<TApplication> m_application;
};

// A test file in a temporary folder, its bytes given in Windows-1251 as UTF-8 text.
class TestFileOnDisk {
public:
    explicit TestFileOnDisk(const char *utf8, const char *name = "Тест.txt")
        : m_path(m_folder.filePath(QString::fromUtf8(name)))
        , m_bytes(Win1251Bytes(utf8))
    {
        QFile file(m_path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(m_bytes);
    }
    QString Path() const { return m_path; }
    QString Folder() const { return m_folder.path(); }
    const QByteArray &Bytes() const { return m_bytes; }

    // Through the project's own codec: Qt's needs ICU, which a Qt for Windows may lack.
    static QByteArray Win1251Bytes(const char *utf8)
    {
        const AnsiString bytes = Win1251::FromDisplay(QString::fromUtf8(utf8));
        return QByteArray(bytes.c_str(), bytes.Length());
    }

private:
    QTemporaryDir m_folder;
    QString m_path;
    QByteArray m_bytes;
};
