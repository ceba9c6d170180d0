#pragma once

#include "JournalFixture.h"
#include "viewer/window/TestCatalog.h"
#include "app/Unit2.h"
#include "toolkit/TApplication.h"

#include <QFile>
#include <QStringEncoder>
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

    static QByteArray Win1251Bytes(const char *utf8)
    {
        QStringEncoder encoder("windows-1251");
        return encoder(QString::fromUtf8(utf8));
    }

private:
    QTemporaryDir m_folder;
    QString m_path;
    QByteArray m_bytes;
};
