#pragma once
// The row of buttons that closes a small dialog: a confirming and a cancelling button side by
// side on a canvas of their own, the first the dialog's default button.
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

// How the buttons behave and look: without `autoDefault` a button with the focus does not take
// Enter from the default button; without `boldFont` they inherit their font (else bold).
struct DialogButtonLook {
    bool autoDefault = true;
    bool boldFont = true;
};

// "~Ok" and "~Cancel". Each control takes its id as object name; a button smaller than
// `buttonSize` is grown to it.
DialogButtonRow makeDialogButtonRow(QWidget* parent, const DialogButtonIds& ids, QSize buttonSize,
                                    DialogButtonLook look = {});
