#include "RedirectedText.h"

QByteArray RedirectedText(const QString &text, bool)
{
    return text.toUtf8();
}
