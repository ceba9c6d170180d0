#pragma once

#include "viewer/core/TestNames.h"

#include <QSqlDatabase>
#include <QString>
#include <optional>

class TestCatalog;

// The test a teacher names on the command line (--test), among those the journal has attempts at: by the
// name the window gives it (its title, else its file's name and folder), by its file's name or path when
// the file is at hand, or by the start of its hash ("тест 1a2b3c4d" or "1a2b3c4d"); case, spaces and «ё»
// do not matter. Versions of one test (TestVersions) that go by the name are the one test, named by the
// newest file.
namespace TestChoice {

// The test's hash. None, with the reason in Russian, when no test or several go by that name (the reason
// then names them, so that the start of a hash tells them apart), or when the journal cannot be read.
std::optional<QString> Resolve(const QSqlDatabase &db, const QString &name, const TestNames &names,
    const TestCatalog *catalog, QString *error);

} // namespace TestChoice
