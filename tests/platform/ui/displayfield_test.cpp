// The read-only display field: what it shows, where, and that a change repaints it alone.
#include "platform/ui/IDisplayField.h"

#include <QApplication>
#include <QImage>
#include <QMainWindow>
#include <QPalette>
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>

#include <memory>

namespace
{

const QColor textColour(0, 255, 255);
const QColor baseColour(0, 0, 0);

void styleField(IDisplayField& field)
{
    QPalette palette = field.palette();
    palette.setColor(QPalette::Text, textColour);
    palette.setColor(QPalette::Base, baseColour);
    field.setPalette(palette);
}

// The columns and rows the text's pixels cover (pixels near the text colour).
struct Ink {
    int left = -1, right = -1, top = -1, bottom = -1;
    bool any() const { return left >= 0; }
};

Ink inkOf(IDisplayField& field)
{
    const QImage image = field.grab().toImage();
    Ink ink;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() < 80 && c.green() > 128 && c.blue() > 128) {
                ink.left = ink.left < 0 ? x : std::min(ink.left, x);
                ink.right = std::max(ink.right, x);
                ink.top = ink.top < 0 ? y : std::min(ink.top, y);
                ink.bottom = std::max(ink.bottom, y);
            }
        }
    }
    return ink;
}

struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

void flushPaints()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

} // namespace

TEST(DisplayField, ANewTextRepaintsTheFieldAloneAndTheSameTextNothing)
{
    // In a tool bar, as the main window's displays sit: a field that let the bar beneath show
    // through would have the bar repainted with every change, several times a second.
    QMainWindow window;
    QToolBar* bar = window.addToolBar(QStringLiteral("displays"));
    auto* field = new IDisplayField(QStringLiteral("001:01:000"));
    styleField(*field);
    field->setAlignment(Qt::AlignRight);
    bar->addWidget(field);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    flushPaints();

    PaintCounter onBar, onField;
    bar->installEventFilter(&onBar);
    field->installEventFilter(&onField);

    field->setText(QStringLiteral("001:02:005"));
    flushPaints();
    EXPECT_EQ(field->text(), QStringLiteral("001:02:005"));
    EXPECT_GE(onField.paints, 1);
    EXPECT_EQ(onBar.paints, 0);

    const int before = onField.paints;
    field->setText(QStringLiteral("001:02:005"));
    flushPaints();
    EXPECT_EQ(onField.paints, before);
}

TEST(DisplayField, ShowsItsTextInTheTextColourOnTheBaseAtItsAlignment)
{
    struct Case {
        Qt::Alignment alignment;
        QString text;
    };
    const Case cases[] = {
        {Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("000:00:12:30")},
        {Qt::AlignLeft, QStringLiteral("000:00:12:30")},
        // Characters the field has not drawn before are prepared when first shown.
        {Qt::AlignRight, QStringLiteral("Bar -7 ÄÖ")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        IDisplayField field(c.text);
        styleField(field);
        field.setAlignment(c.alignment);
        field.resize(200, field.sizeHint().height());
        const Ink ink = inkOf(field);
        ASSERT_TRUE(ink.any());
        const QImage image = field.grab().toImage();
        // The inside of the field is its base; the text sits within it, at the side asked for.
        EXPECT_EQ(image.pixelColor(field.width() / 2, 3), baseColour);
        if (c.alignment & Qt::AlignRight) {
            EXPECT_GT(ink.right, field.width() - 12);
            EXPECT_GT(ink.left, field.width() / 3);
        } else {
            EXPECT_LT(ink.left, 12);
            EXPECT_LT(ink.right, field.width() * 2 / 3);
        }
        EXPECT_GT(ink.top, 0);
        EXPECT_LT(ink.bottom, field.height() - 1);
    }
}

TEST(DisplayField, KeepsAtMostItsLengthAndFollowsAFontChange)
{
    IDisplayField field(QStringLiteral("001:01:000"));
    styleField(field);
    field.setMaxLength(11);
    field.setText(QStringLiteral("2147483647:04:013"));
    EXPECT_EQ(field.text(), QStringLiteral("2147483647:"));
    field.setMaxLength(4);
    EXPECT_EQ(field.text(), QStringLiteral("2147"));
    EXPECT_TRUE(field.isReadOnly());

    // Characters drawn in one font are drawn and spaced in the next as by a field that never
    // had the first.
    field.setText(QStringLiteral("0:0"));
    QFont small = field.font();
    small.setPixelSize(9);
    field.setFont(small);
    field.resize(200, 60);
    ASSERT_TRUE(inkOf(field).any());
    QFont large = small;
    large.setPixelSize(27);
    field.setFont(large);
    IDisplayField fresh(QStringLiteral("0:0"));
    styleField(fresh);
    fresh.setFont(large);
    fresh.resize(200, 60);
    const Ink changed = inkOf(field);
    const Ink expected = inkOf(fresh);
    EXPECT_EQ(changed.left, expected.left);
    EXPECT_EQ(changed.right, expected.right);
    EXPECT_EQ(changed.top, expected.top);
    EXPECT_EQ(changed.bottom, expected.bottom);
}
