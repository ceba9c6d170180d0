#pragma once

#include <QByteArray>
#include <QString>

// The bytes that the helper's text for a person arrives as through a pipe, with "\n" line ends. POSIX:
// UTF-8. Windows, where the helper started by the test has a console of the system's OEM code page (866 on
// a Russian Windows): that page, the quotation marks and dashes it lacks written as plain ones; UTF-8 when
// asked.
QByteArray RedirectedText(const QString &text, bool utf8Asked);
