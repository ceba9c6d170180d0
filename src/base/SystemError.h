#pragma once

#include "AnsiString.h"

class QByteArray;
class QString;

// The C library's own text for an errno code, as the current locale words it. Its bytes are in the
// locale's code set (KOI8-R, Windows-1251, UTF-8 …), so they are decoded with that code set, not as UTF-8.
QString SystemErrorText(int error);

// Bytes in the named code set (as nl_langinfo(CODESET) names it) as text; an unknown code set reads as
// UTF-8.
QString DecodeInCodeset(const QByteArray &bytes, const char *codeset);

// Why a file could not be opened, in Russian: the common causes in plain words, an uncommon one in words
// with the system's own text after it in parentheses.
AnsiString OpenFailureReason(int error);
