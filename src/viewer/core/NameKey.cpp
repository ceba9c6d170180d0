/*
 * Turns typed text into a key for comparison. OfName normalizes and folds the text, then walks it
 * once, replacing look-alike letters and joining spaces; OfClass strips separators from that
 * result. The replacement table holds small letters only, so folding must come first.
 */
#include "viewer/core/NameKey.h"

namespace NameKey {

namespace {

// After case folding: the Latin letter and the Cyrillic one it passes for.
constexpr char16_t LookAlikes[][2] = {{u'a', u'а'}, {u'b', u'в'}, {u'c', u'с'}, {u'e', u'е'}, {u'h', u'н'},
    {u'k', u'к'}, {u'm', u'м'}, {u'o', u'о'}, {u'p', u'р'}, {u't', u'т'}, {u'x', u'х'}, {u'y', u'у'}};

QChar Cyrillic(QChar c)
{
    if (c == u'ё')
        return u'е';
    for (const auto &pair : LookAlikes) {
        if (c == pair[0])
            return pair[1];
    }
    return c;
}

} // namespace

QString OfName(const QString &text)
{
    const QString folded = text.normalized(QString::NormalizationForm_KC).toCaseFolded();
    QString key;
    key.reserve(folded.size());
    bool space = false;
    for (const QChar c : folded) {
        if (c.category() == QChar::Other_Format)
            continue;
        if (c.isSpace() || c.category() == QChar::Other_Control) {
            // The space is only remembered here and written before the next visible character, so
            // none appears at the end; an empty key means none at the start.
            space = !key.isEmpty();
            continue;
        }
        if (space)
            key += QLatin1Char(' ');
        space = false;
        key += Cyrillic(c);
    }
    return key;
}

QString OfClass(const QString &text)
{
    QString key = OfName(text);
    key.removeIf([](QChar c) {
        return c == u' ' || c == u'-' || c == u'‐' || c == u'–' || c == u'—' || c == u'"' || c == u'\''
            || c == u'«' || c == u'»' || c == u'“' || c == u'”' || c == u'„';
    });
    return key;
}

} // namespace NameKey
