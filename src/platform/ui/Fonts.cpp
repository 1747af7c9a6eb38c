/*
 * Maps window font names to Qt fonts and converts '~' mnemonics to Qt's '&' form.
 */
#include "platform/ui/Fonts.h"

#include <QFontDatabase>

QFont windowFont(const QString& name, int pointSize)
{
    const QString base = name.trimmed();
    if (base.compare(QLatin1String("WarpSans"), Qt::CaseInsensitive) == 0 ||
        base.compare(QLatin1String("WarpSans Bold"), Qt::CaseInsensitive) == 0) {
        QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        font.setStyleHint(QFont::SansSerif);
        // A size of zero or less keeps the system font's own point size.
        font.setPointSize(pointSize > 0 ? pointSize : font.pointSize());
        // After trimming, "WarpSans" has 8 characters and "WarpSans Bold" has 13, so only the
        // second becomes bold.
        font.setBold(base.size() > 8);
        return font;
    }
    QFont font(base);
    if (pointSize > 0)
        font.setPointSize(pointSize);
    return font;
}

QString mnemonicText(const QString& text)
{
    QString out;
    // One character more than the input covers a single doubled '&' without reallocating.
    out.reserve(text.size() + 1);
    for (const QChar c : text) {
        if (c == QLatin1Char('&'))
            out += QLatin1String("&&");
        else if (c == QLatin1Char('~'))
            out += QLatin1Char('&');
        else
            out += c;
    }
    return out;
}
