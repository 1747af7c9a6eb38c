/*
 * Edits a system-exclusive message as text in a dialog. The constructor fills the description and
 * the byte text from the caller's string and bytes, and picks the maker entry named by the
 * message's second byte. Add copies the two id digits of the chosen or typed maker entry into the
 * byte text at the cursor. Ok parses the text; only when it parses does it write back the bytes
 * and, unless the description is fixed, the description, then answer 1. initializePart must be
 * called to wire the buttons.
 */
#include "livetools/ISysExEvent.h"

#include "platform/ui/Desktop.h"
#include "platform/ui/DialogFrame.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/IMessageBox.h"
#include "platform/ui/IPartConnection.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

const std::array<const char*, 40>& ISysExEvent::manufacturerIds()
{
    // Each entry pads the name to 20 characters, so the id's "0x" starts at index 20 and its two
    // digits sit at 22 and 23; addCompanyId and showMaker rely on that column.
    static const std::array<const char*, 40> ids = {
        "Sequential_Circuits 0x01", "Big_Briar           0x02", "Octave_Plateau      0x03",
        "Moog                0x04", "Passport_Designs    0x05", "Lexicon             0x06",
        "Kurzweil            0x07", "Fender              0x08", "Gulbransen          0x09",
        "Delta_Labs          0x0A", "Sound_Comp          0x0B", "General_Electro     0x0C",
        "Techmar             0x0D", "Matthews_Research   0x0E", "Oberheim            0x10",
        "PAIA                0x11", "Simmons             0x12", "Gentle_Electric     0x13",
        "Fairlight           0x14", "Peavey              0x1B", "JL_Cooper           0x15",
        "Lowery              0x16", "Lin                 0x17", "Emu                 0x18",
        "Bon_Tempi           0x20", "SIEL                0x21", "SyntheAxe           0x23",
        "Hohner              0x24", "Crumar              0x25", "Solton              0x26",
        "Jellinghaus_Ms      0x27", "CTS                 0x28", "PPG                 0x29",
        "Elka                0x2F", "Kawai               0x40", "Roland              0x41",
        "Korg                0x42", "Yamaha              0x43", "Casio               0x44",
        "Akai                0x45",
    };
    return ids;
}

IRectangle ISysExEvent::defaultFramingSpec()
{
    return IRectangle::fromSize(90, desktop::height() - 70 - 282, 490, 282);
}

Qt::WindowFlags ISysExEvent::defaultStyle()
{
    return buttonDialogStyle();
}

QString ISysExEvent::defaultTitle()
{
    return QStringLiteral("SysEx Event");
}

ISysExEvent::ISysExEvent(unsigned long id, QWidget* parent, QWidget* owner, SysExBytes* message,
                         std::string* description, const IRectangle& rect, Qt::WindowFlags style,
                         const QString& title)
    : QDialog(owner != nullptr ? owner : parent, style), m_Message(message), m_DescriptionText(description)
{
    setUpFrame(this, id, title, QStringLiteral("WarpSans"));
    auto* grid = new QGridLayout(this);

    // Child ids are the dialog id plus the offset.
    auto named = [id](QWidget* w, int offset) {
        setObjectId(w, id + static_cast<unsigned long>(offset));
        return w;
    };
    auto* descriptionLabel = new QLabel(QStringLiteral("Description"), this);
    named(descriptionLabel, descriptionLabelOffset)->setMinimumSize(51, 18);
    m_Description = new QLineEdit(this);
    named(m_Description, descriptionOffset)->setMinimumSize(375, 19);
    // kDescriptionLimit caps what the field takes, and so what Ok can write back.
    m_Description->setMaxLength(kDescriptionLimit);
    m_Description->setToolTip(QStringLiteral("Description of message"));
    auto* bytesLabel = new QLabel(QStringLiteral("SysEx Bytes"), this);
    named(bytesLabel, bytesLabelOffset);
    m_Bytes = new QPlainTextEdit(this);
    named(m_Bytes, bytesOffset);
    m_Bytes->setToolTip(QStringLiteral("System Excusive bytes"));
    auto* companyLabel = new QLabel(QStringLiteral("Company ID"), this);
    named(companyLabel, companyLabelOffset);
    m_Company = new QComboBox(this);
    named(m_Company, companyOffset)->setMinimumWidth(331);
    m_Company->setEditable(true);
    m_Company->setFont(windowFont(QStringLiteral("Courier"), 8));
    m_Company->lineEdit()->setMaxLength(60);
    m_Company->setToolTip(QStringLiteral("Company ID "));
    for (const char* entry : manufacturerIds())
        m_Company->addItem(QString::fromLatin1(entry));
    // Index 0 is the default; showMaker below replaces it when the message names a maker.
    m_Company->setCurrentIndex(0);
    m_Add = new QPushButton(mnemonicText(QStringLiteral("~Add")), this);
    named(m_Add, addOffset)->setMinimumSize(36, 24);
    m_Add->setStyleSheet(QStringLiteral("color: yellow; background-color: rgb(128, 0, 0);"));
    m_Add->setToolTip(QStringLiteral("Add Company ID to SysEx bytes"));
    m_Add->setAutoDefault(false);

    auto* buttons = new QWidget(this);
    named(buttons, buttonCanvasOffset)->setMinimumSize(438, 61);
    auto* row = new QHBoxLayout(buttons);
    m_Ok = new QPushButton(mnemonicText(QStringLiteral("~Ok")), buttons);
    named(m_Ok, okOffset);
    m_Cancel = new QPushButton(mnemonicText(QStringLiteral("~Cancel")), buttons);
    named(m_Cancel, cancelOffset);
    for (QPushButton* button : {m_Ok, m_Cancel}) {
        button->setFont(windowFont(QStringLiteral("WarpSans Bold"), 9));
        button->setMinimumSize(87, 29);
        button->setAutoDefault(false);
        row->addWidget(button);
    }

    grid->addWidget(descriptionLabel, 0, 0);
    grid->addWidget(m_Description, 0, 1, 1, 2);
    grid->addWidget(bytesLabel, 1, 0, Qt::AlignTop);
    grid->addWidget(m_Bytes, 1, 1, 1, 2);
    grid->addWidget(companyLabel, 2, 0);
    grid->addWidget(m_Company, 2, 1);
    grid->addWidget(m_Add, 2, 2);
    grid->addWidget(buttons, 3, 0, 1, 3);
    grid->setRowStretch(1, 1);

    // Null pointers are allowed: the fields then start empty, and Ok writes nothing through them.
    if (m_DescriptionText != nullptr)
        m_Description->setText(QString::fromStdString(*m_DescriptionText));
    if (m_Message != nullptr) {
        m_Bytes->setPlainText(QString::fromStdString(sysExText(*m_Message)));
        showMaker(*m_Message);
    }
    desktop::placeFrame(this, rect);
}

ISysExEvent::~ISysExEvent() = default;

void ISysExEvent::initializePart()
{
    makeConnections();
    emit ready();
}

void ISysExEvent::makeConnections()
{
    // Only the three buttons are wired; each handler is held in m_Connections as long as the
    // dialog.
    m_Connections.push_back(std::make_unique<IPartConnection<ISysExEvent>>(m_Add, &QPushButton::clicked, this,
                                                                           &ISysExEvent::addCompanyId));
    m_Connections.push_back(std::make_unique<IPartConnection<ISysExEvent>>(m_Cancel, &QPushButton::clicked,
                                                                           this, &ISysExEvent::cancel));
    m_Connections.push_back(std::make_unique<IPartConnection<ISysExEvent>>(m_Ok, &QPushButton::clicked, this,
                                                                           &ISysExEvent::accept));
}

void ISysExEvent::setDescriptionFixed(bool fixed)
{
    // Read-only also decides, at Ok, whether the description is written back.
    m_Description->setReadOnly(fixed);
}

void ISysExEvent::showMaker(const SysExBytes& message)
{
    // The byte after F0 names the maker; a message without one keeps the first entry.
    if (message.size() < 2 || message[0] != 0xF0 || message[1] >= 0x80)
        return;
    // Byte 0x0A gives "0x0A", which matches the entry whose text ends in it.
    const QString id = QString::asprintf("0x%02X", static_cast<unsigned>(message[1]));
    for (int i = 0; i < m_Company->count(); ++i) {
        if (m_Company->itemText(i).endsWith(id)) {
            m_Company->setCurrentIndex(i);
            return;
        }
    }
    // A maker the list does not name still shows its own id, where Add takes it from.
    m_Company->setEditText(QString(20, QLatin1Char(' ')) + id);
}

void ISysExEvent::addCompanyId()
{
    // Characters 23 and 24 of an entry are the id's two digits.
    QString entry = m_Company->currentText().leftJustified(24, QLatin1Char(' '));
    // The digits and a space go in at the byte text's cursor; for an entry ending in 0x0A that is
    // "0A ".
    m_Bytes->insertPlainText(entry.mid(22, 2) + QLatin1Char(' '));
}

void ISysExEvent::accept()
{
    const SysExTextResult parsed = parseSysExText(m_Bytes->toPlainText().toStdString());
    // On a parse error, the message box shows the parser's text and the dialog stays open with
    // nothing written back.
    if (!parsed.ok()) {
        showMessageBox(this, QString(), QString::fromUtf8(parsed.error.c_str()), IMessageBoxKind::error);
        return;
    }
    if (m_Message != nullptr)
        *m_Message = parsed.bytes;
    // A description made fixed by setDescriptionFixed is not written back, even when the pointer
    // is set.
    if (m_DescriptionText != nullptr && !m_Description->isReadOnly())
        *m_DescriptionText = m_Description->text().toStdString();
    done(1);
}
