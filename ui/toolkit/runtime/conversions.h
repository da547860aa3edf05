// Conversions every part of the toolkit shares: the resource's label text
// to Qt's, its fonts, doubles to ints, text into a caller's buffer.
#pragma once

#include "ui/toolkit/resource/resource.h"

#include <QFont>
#include <QString>

#include <cstddef>

namespace toolkit {

// "__Go" -> "&Go" (and a literal '&' -> "&&"), for Qt mnemonics.
QString mnemonicText(const QString& raw);
// "__Go" -> "Go": the text without mnemonic marks.
QString plainText(const QString& raw);

QFont fontFor(const FontDef& def, const QFont& base);

// The nearest int (halves away from zero), saturated at int's ends; NaN gives 0.
int roundToInt(double value);

// Copies text into a caller's buffer (always terminated, cut at a character
// boundary); UIE_BUFFER_TOO_SMALL when it did not fit.
int copyText(const QString& text, char* buffer, std::size_t size);

} // namespace toolkit
