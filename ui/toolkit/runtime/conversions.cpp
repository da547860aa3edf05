/*
 * Stateless helpers that turn raw labels, font definitions and doubles into what Qt and callers
 * take. Both label functions scan for the same "__" mark, one translating it and the other
 * dropping it. Text leaves as UTF-8, so buffer sizes count bytes.
 */
#include "ui/toolkit/runtime/conversions.h"

#include <QByteArray>

#include <cmath>
#include <cstring>
#include <limits>

namespace toolkit {

QString mnemonicText(const QString& raw) {
    QString out;
    out.reserve(raw.size() + 2);
    for (qsizetype i = 0; i < raw.size(); ++i) {
        if (raw[i] == QLatin1Char('&')) {
            out += QLatin1String("&&");
        } else if (raw[i] == QLatin1Char('_') && i + 1 < raw.size() &&
                   raw[i + 1] == QLatin1Char('_')) {
            // Skips the second underscore too, so "A_B __Go" gives "A_B &Go".
            out += QLatin1Char('&');
            ++i;
        } else {
            out += raw[i];
        }
    }
    return out;
}

QString plainText(const QString& raw) {
    QString s = raw;
    return s.replace(QLatin1String("__"), QString());
}

QFont fontFor(const FontDef& def, const QFont& base) {
    QFont f = base;
    if (!def.family.isEmpty())
        f.setFamilies({def.family, base.family()});
    if (def.pixelSize > 0)
        f.setPixelSize(def.pixelSize);
    if (def.bold)
        f.setBold(true);
    if (def.italic)
        f.setItalic(true);
    return f;
}

int roundToInt(double value) {
    if (std::isnan(value))
        return 0;
    value = std::round(value);
    // Clamped before the cast, which is undefined for values outside int's range.
    if (value <= std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    if (value >= std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    return static_cast<int>(value);
}

int copyText(const QString& text, char* buffer, std::size_t size) {
    if (!buffer || size == 0)
        return UIE_BUFFER_TOO_SMALL;
    const QByteArray utf8 = text.toUtf8();
    std::size_t n = static_cast<std::size_t>(utf8.size());
    int result = 0;
    // Equality counts as too long because the terminator needs a byte: "aé" (3 bytes) in size 3
    // backs up from 2 to 1 and leaves "a".
    if (n >= size) {
        n = size - 1;
        // Never cut a character in two.
        while (n > 0 &&
               (static_cast<unsigned char>(utf8[static_cast<qsizetype>(n)]) & 0xC0) == 0x80)
            --n;
        result = UIE_BUFFER_TOO_SMALL;
    }
    std::memcpy(buffer, utf8.constData(), n);
    buffer[n] = '\0';
    return result;
}

} // namespace toolkit
