#pragma once
// The modal dialog "SysEx Event" in which one system-exclusive message is edited as a line of
// hexadecimal bytes with a description, and a manufacturer's id can be inserted from a list.
// OK checks the whole text first and changes the message only when the text is a valid message
// (a refused OK, then Cancel, leaves the message as it was); Cancel answers 0.
#include "model/SysExFile.h"
#include "platform/ui/IRectangle.h"

#include <QDialog>
#include <QString>

#include <array>
#include <memory>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
template <class Part> class IPartConnection;

class ISysExEvent : public QDialog
{
    Q_OBJECT

  public:
    enum ChildOffset {
        descriptionOffset = 1,
        bytesOffset = 2,
        companyOffset = 3,
        addOffset = 4,
        descriptionLabelOffset = 5,
        bytesLabelOffset = 6,
        companyLabelOffset = 7,
        buttonCanvasOffset = 8,
        okOffset = 9,
        cancelOffset = 10,
    };
    static constexpr int kDescriptionLimit = 60;

    // The Company ID box's entries: the name padded to 20 characters, then "0x" and two digits.
    static const std::array<const char*, 40>& manufacturerIds();

    static IRectangle defaultFramingSpec();
    static Qt::WindowFlags defaultStyle();
    static QString defaultTitle();

    // The message's bytes and description are changed in place by a successful OK.
    ISysExEvent(unsigned long id, QWidget* parent, QWidget* owner, SysExBytes* message,
                std::string* description, const IRectangle& rect = defaultFramingSpec(),
                Qt::WindowFlags style = defaultStyle(), const QString& title = defaultTitle());
    ~ISysExEvent() override;

    void initializePart();

    // A description that is not the message's own to change (a song message's place) is shown
    // and not editable.
    void setDescriptionFixed(bool fixed);

    // "~Add": the manufacturer's id of the Company ID entry at the cursor of the byte text.
    void addCompanyId();
    // "~Ok": checks the text; a valid one becomes the message and the dialog closes with 1, an
    // invalid one is reported and the dialog stays open.
    void accept() override;
    void cancel() { done(0); }

    QLineEdit* descriptionField() const { return m_Description; }
    QPlainTextEdit* bytesField() const { return m_Bytes; }
    QComboBox* companyBox() const { return m_Company; }
    QPushButton* addButton() const { return m_Add; }
    QPushButton* okButton() const { return m_Ok; }
    QPushButton* cancelButton() const { return m_Cancel; }

  signals:
    void ready();

  private:
    void makeConnections();
    // Selects the Company ID entry of the message's own maker.
    void showMaker(const SysExBytes& message);

    SysExBytes* m_Message;
    std::string* m_DescriptionText;
    QLineEdit* m_Description = nullptr;
    QPlainTextEdit* m_Bytes = nullptr;
    QComboBox* m_Company = nullptr;
    QPushButton* m_Add = nullptr;
    QPushButton* m_Ok = nullptr;
    QPushButton* m_Cancel = nullptr;
    std::vector<std::unique_ptr<IPartConnection<ISysExEvent>>> m_Connections;
};
