#pragma once
// The time-signature field of the main window: a read-only entry field that takes every mouse
// click itself (so no cursor ever appears in it) and, on a double click, posts the Meter Map
// command to the main window.
#include "services/CommandIds.h"

#include <QLineEdit>
#include <QPointer>

class IMeterField : public QLineEdit
{
    Q_OBJECT
  public:
    static constexpr unsigned long meterMapCommand = CommandIds::meterMapItem;

    IMeterField(unsigned long id, QWidget* parent);
    ~IMeterField() override;

    unsigned long id() const { return m_Id; }
    // The main window that receives the command; set right after construction.
    void setOwner(QWidget* owner) { m_Owner = owner; }
    QWidget* owner() const { return m_Owner; }

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

  private:
    // Every click is reported as handled; a double click posts the Meter Map command.
    bool mouseClicked(bool doubleClick);

    unsigned long m_Id;
    QPointer<QWidget> m_Owner;
};
