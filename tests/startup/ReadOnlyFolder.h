#pragma once

#include <QString>

// A folder whose files the program may read and not write, as another account's or a read-only disk's:
// on Linux a read-only tmpfs for root (who writes through any mode) or the folder's mode for others
// (ReadOnlyFolder_posix.cpp), on Windows the file held open by another program that lets nobody write it
// (ReadOnlyFolder_windows.cpp).
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const QString &folder);
    ~ReadOnlyFolder() { Open(); }
    ReadOnlyFolder(const ReadOnlyFolder &) = delete;
    ReadOnlyFolder &operator=(const ReadOnlyFolder &) = delete;

    // Why this machine cannot make one, for the case to skip with; empty when it can.
    QString Skip() const { return m_skip; }
    // After `file` was made in the folder: from now on nothing there can be written.
    bool Seal(const QString &file);
    // Writable again (and the tmpfs gone).
    void Open();

private:
    QString m_folder;
    QString m_file;
    QString m_skip;
    bool m_mounted = false;
    bool m_sealed = false;
    void *m_holder = nullptr; // Windows: the other program's handle
};
