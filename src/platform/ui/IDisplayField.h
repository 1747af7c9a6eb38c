#pragma once
// A read-only entry field for a display that changes several times a second while a song plays
// (the song position and the clock). It looks like a read-only line edit, but a new text costs
// almost nothing: the text is only stored and the field alone repainted (it paints all of its own
// pixels, so nothing beneath it is repainted); the framed background is drawn once into a pixmap
// and reused; and each character is drawn from a glyph run prepared the first time it is shown,
// so a new text is never laid out or shaped again. The texts these fields show are short and made
// of few distinct characters (digits and separators).
#include <QHash>
#include <QPixmap>
#include <QStaticText>
#include <QString>
#include <QWidget>

class IDisplayField : public QWidget
{
    Q_OBJECT
  public:
    explicit IDisplayField(const QString& text = QString(), QWidget* parent = nullptr);

    QString text() const { return m_Text; }
    // Shows the text; the same text again changes and repaints nothing.
    void setText(const QString& text);
    // The field never takes typing.
    bool isReadOnly() const { return true; }

    // At most this many characters are shown: a longer text is cut to it, as in a line edit.
    void setMaxLength(int length);
    int maxLength() const { return m_MaxLength; }

    // Qt::AlignLeft or Qt::AlignRight; the text is always centred vertically.
    void setAlignment(Qt::Alignment alignment);
    Qt::Alignment alignment() const { return m_Alignment; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    struct Glyph {
        QStaticText run;
        qreal advance = 0;
    };
    const Glyph& glyph(QChar c);
    // Draws the framed, empty field and works out where its text goes (the frame's contents less
    // a line edit's own margins): both hold until the size, the look or the font changes.
    void layOut();

    QString m_Text;
    Qt::Alignment m_Alignment = Qt::AlignLeft;
    int m_MaxLength = 32767;
    QPixmap m_Background;         // the framed, empty field; null until laid out again
    QRect m_TextArea;             // where the text goes
    int m_TextTop = 0;            // the top of the text's line, centred in the area
    QHash<QChar, Glyph> m_Glyphs; // for the current font
};
