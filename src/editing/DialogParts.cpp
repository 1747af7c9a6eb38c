#include "editing/DialogParts.h"

#include "editing/EditServices.h"
#include "platform/ui/Fonts.h"

#include <QDialog>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QStatusTipEvent>
#include <QWidget>

namespace
{

// A control shows its status tip by sending a status-tip event when the pointer enters it, and
// an empty one when it leaves; the event climbs to the control's window, where no status bar
// takes it in a dialog. The area watches the window for it.
class InformationArea final : public QLabel
{
  public:
    explicit InformationArea(QDialog* dialog) : QLabel(dialog) { dialog->installEventFilter(this); }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::StatusTip)
            setText(static_cast<QStatusTipEvent*>(event)->tip());
        return QLabel::eventFilter(watched, event);
    }
};

} // namespace

QString boxTitle()
{
    return QStringLiteral("Arvelo Sequencer");
}

QLabel* addInformationArea(QDialog* dialog, unsigned long id)
{
    auto* area = named(new InformationArea(dialog), id);
    area->setFont(windowFont(QStringLiteral("WarpSans"), 9));
    area->setFrameShape(QFrame::StyledPanel);
    area->setFrameShadow(QFrame::Sunken);
    area->setWordWrap(true);
    area->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The texts change under the pointer: the area keeps its size whatever it shows.
    area->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    const int margins = 2 * (area->frameWidth() + area->margin()) + 2;
    area->setFixedHeight(2 * area->fontMetrics().lineSpacing() + margins);
    if (auto* frameLayout = qobject_cast<QGridLayout*>(dialog->layout()))
        frameLayout->addWidget(area, frameLayout->rowCount(), 0);
    return area;
}
