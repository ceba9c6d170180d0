#pragma once

class QByteArray;
class QString;

// Text in a code set named as the C library names it (nl_langinfo(CODESET): "UTF-8", "CP1251", "KOI8-R"
// …), for a POSIX locale that is not UTF-8. Windows-1251 goes through the program's own codec; any other
// code set through Qt's converters, which know it only where Qt has ICU. An unknown code set reads and
// writes as UTF-8.
QString DecodeInCodeset(const QByteArray &bytes, const char *codeset);
QByteArray EncodeInCodeset(const QString &text, const char *codeset);
