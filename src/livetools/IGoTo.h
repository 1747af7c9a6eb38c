#pragma once
// The small modal dialog with which the step recorder jumps to a bar and a beat. It only collects
// the two numbers: Ok writes them through the caller's addresses and answers 1, Cancel answers 0
// and writes nothing. On entry the bar integer holds the beats per bar, the Beat field's maximum.
// A number typed outside a field's range is told by Ok, which then writes nothing and stays open.
#include "platform/ui/INumericSpinButton.h"
#include "platform/ui/IRectangle.h"

#include <QDialog>
#include <QString>

#include <memory>
#include <vector>

class QPushButton;

class IGoTo : public QDialog
{
    Q_OBJECT

  public:
    enum ChildOffset {
        barSpinOffset = 1,
        beatSpinOffset = 2,
        barLabelOffset = 5,
        beatLabelOffset = 6,
        buttonCanvasOffset = 9,
        okOffset = 10,
        cancelOffset = 11
    };

    static IRectangle defaultFramingSpec();
    static Qt::WindowFlags defaultStyle();
    static QString defaultTitle();

    IGoTo(unsigned long id, QWidget* parent, QWidget* owner, int* bar, int* beat,
          const IRectangle& rect = defaultFramingSpec(), Qt::WindowFlags style = defaultStyle(),
          const QString& title = defaultTitle());
    ~IGoTo() override;

    void initializePart();
    void okPressed();
    void cancelPressed();

    QSpinBox* barSpin() const { return m_Bar; }
    QSpinBox* beatSpin() const { return m_Beat; }
    QPushButton* okButton() const { return m_Ok; }
    QPushButton* cancelButton() const { return m_Cancel; }

  signals:
    void ready();

  private:
    class IGoToConnection;
    void makeConnections();

    int* m_BarValue;
    int* m_BeatValue;
    INumericSpinButton* m_Bar;
    INumericSpinButton* m_Beat;
    QPushButton* m_Ok;
    QPushButton* m_Cancel;
    std::vector<std::unique_ptr<IGoToConnection>> m_Connections;
};
