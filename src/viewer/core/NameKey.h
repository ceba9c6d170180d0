#pragma once

#include <QString>

// What two typed names or classes are compared by. Students type their name anew at every attempt, and
// "Сидоров Иван ", "сидоров  иван", "Сидоров Ивaн" (a Latin "a") and "Сидоров Иван" are one student to the
// teacher. The journal keeps the text as typed; only comparisons go through these keys.
namespace NameKey {

// Compatibility forms composed ("й" typed as "и" and a breve is "й"), invisible format characters such as
// direction marks and zero-width spaces dropped, every run of spaces or control characters one space, no
// space at either end, lower case, "ё" as "е", and the Latin letters whose capital or small form looks
// Cyrillic (a, b, c, e, h, k, m, o, p, t, x, y) as those Cyrillic letters.
QString OfName(const QString &text);
// The name's key without spaces, hyphens and quotes: "7 Б", "7-б", "7«Б»" and "7б" are one class.
QString OfClass(const QString &text);

} // namespace NameKey
