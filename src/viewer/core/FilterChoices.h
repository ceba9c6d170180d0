#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// What the filter offers to choose from: the classes and the tests that the journal holds. A journal that
// cannot be read offers nothing; the attempts list then says why.
namespace FilterChoices {

struct Test {
    QString sha256;
    qint64 attempts = 0;
};

// Every class once, as most attempts typed it (classes compared by NameKey), the empty name included, in
// order.
QStringList Classes(const QSqlDatabase &db);
// Every test, the one most lately taken first, with how many attempts it has; with a class, how many of that
// class (every spelling of it), the tests it took none of left out.
std::vector<Test> Tests(const QSqlDatabase &db, const std::optional<QString> &className = std::nullopt);

} // namespace FilterChoices
