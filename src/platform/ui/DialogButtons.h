#pragma once
// The row of buttons that closes a small dialog: a confirming and a cancelling button side by
// side on a canvas of their own, in the bold button font, the first the dialog's default button.
#include <QSize>

class QPushButton;
class QWidget;

struct DialogButtonRow {
    QWidget* canvas = nullptr;
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
};

struct DialogButtonIds {
    unsigned long canvas;
    unsigned long ok;
    unsigned long cancel;
};

// "~Ok" and "~Cancel". Each control takes its id as object name; a button smaller than
// `buttonSize` is grown to it. Without `autoDefault` a button with the focus does not take Enter
// from the default button.
DialogButtonRow makeDialogButtonRow(QWidget* parent, const DialogButtonIds& ids, QSize buttonSize,
                                    bool autoDefault = true);
