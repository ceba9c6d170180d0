#pragma once

#include "base/Win1251.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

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
