#pragma once
// What the small modal dialogs of the maps and the event list share: their frame, their row of Ok
// (the dialog's accept()) and Cancel (its reject(): closed with 0), and the part's start, which
// links the two buttons and then announces the part (ready()).
#include "platform/ui/DialogButtons.h"
#include "platform/ui/IPartConnection.h"

#include <QDialog>
#include <QString>

#include <memory>
#include <vector>

class QPushButton;

class IMapDialog : public QDialog
{
    Q_OBJECT

  public:
    ~IMapDialog() override;

    void initializePart();

    QPushButton* okButton() const { return m_Ok; }
    QPushButton* cancelButton() const { return m_Cancel; }

  signals:
    void ready();

  protected:
    // The frame: its title, its id as object name and the font its children inherit.
    IMapDialog(unsigned long id, QWidget* parent, QWidget* owner, Qt::WindowFlags style, const QString& title,
               const QString& fontName);

    // The Ok and Cancel row (m_Ok, m_Cancel); returns the canvas that holds it.
    QWidget* makeButtons(const DialogButtonIds& ids, QSize buttonSize, DialogButtonLook look);

    QPushButton* m_Ok = nullptr;
    QPushButton* m_Cancel = nullptr;

  private:
    void makeConnections();

    std::vector<std::unique_ptr<IActionConnection>> m_Connections;
};
