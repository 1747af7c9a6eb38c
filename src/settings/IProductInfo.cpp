/*
 * Builds the about box: a picture, the product and version lines, the MIDI service's version and
 * one Ok button. Each sits in its own grid row, with stretching spacer rows between them. It
 * builds its frame and client canvas itself and shows no close box. Its only action is Ok, which
 * initializePart() links to done(0).
 */
#include "settings/IProductInfo.h"

#include "platform/IException.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/DialogFrame.h"
#include "platform/ui/Fonts.h"
#include "services/IMidiPorts.h"

#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QVBoxLayout>

#include <string>

// Ok's click to the dialog's close, run inside a handler that drops the library's exceptions.
class IProductInfo::IProductInfoConnection : public QObject
{
  public:
    IProductInfoConnection(QPushButton* source, IProductInfo* target) : m_Target(target)
    {
        // An IException thrown by done(0) is caught here, so it never leaves the click handler.
        m_Link = connect(source, &QPushButton::clicked, this, [this] {
            try {
                m_Target->done(0);
            } catch (const IException&) {
            }
        });
    }
    // Cuts the link when this object goes, so a later click can no longer reach the dialog.
    ~IProductInfoConnection() override { disconnect(m_Link); }

  private:
    IProductInfo* m_Target;
    QMetaObject::Connection m_Link;
};

IRectangle IProductInfo::defaultFramingSpec()
{
    return IRectangle::fromSize(170, desktop::height() - 421, 409, 340);
}

Qt::WindowFlags IProductInfo::defaultStyle()
{
    // A dialog border and a title, but no system menu: Ok is the way out.
    return Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
}

QString IProductInfo::defaultTitle()
{
    return QStringLiteral("Product Information");
}

IProductInfo::IProductInfo(IMidiPorts* ports, unsigned long id, QWidget* parent, QWidget* owner,
                           int screenWidth, const IRectangle& rect, Qt::WindowFlags style,
                           const QString& title)
    : QDialog(owner != nullptr ? owner : parent, style)
{
    // The frame layout has no margins, so the client canvas fills the whole frame.
    setModal(true);
    setWindowTitle(title);
    setObjectId(this, id);
    setWindowIcon(QIcon(QStringLiteral(":/bitmaps/arvelo.svg")));

    auto* frameLayout = new QVBoxLayout(this);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    m_Client = new QWidget(this);
    frameLayout->addWidget(m_Client);

    // Each text line is centred, set in the given point size and drawn in dark blue, with a
    // minimum size; 0 by 0 leaves the size to the text.
    auto line = [&](const QString& text, int pointSize, unsigned long offset, int width, int height) {
        auto* label = new QLabel(text, m_Client);
        setObjectId(label, id + offset);
        label->setFont(windowFont(QStringLiteral("Tms Rmn"), pointSize));
        label->setAlignment(Qt::AlignCenter);
        QPalette colors = label->palette();
        colors.setColor(QPalette::WindowText, QColor(0, 0, 170));
        label->setPalette(colors);
        label->setMinimumSize(width, height);
        return label;
    };

    m_Picture = new QLabel(m_Client);
    setObjectId(m_Picture, id + pictureOffset);
    m_Picture->setAlignment(Qt::AlignCenter);
    m_Picture->setMinimumSize(367, 52);
    m_Picture->setPixmap(QIcon(QStringLiteral(":/bitmaps/%1.svg").arg(pictureId)).pixmap(320, 60));

    m_ProductLine = line(QStringLiteral("Arvelo Sequencer - Beta"), 14, productLineOffset, 367, 23);
    m_VersionLine = line(QStringLiteral("Version 1.5"), 12, versionLineOffset, 366, 20);

    // Built once: the service's version, or nothing when it cannot report one.
    std::string midiVersion;
    // version() giving 0 means the text was filled in. Any other result, or no service, leaves the
    // line reading only its label.
    if (ports != nullptr) {
        std::string reported;
        if (ports->version(reported) == 0)
            midiVersion = reported;
    }
    m_MidiVersionLine = line(QStringLiteral("Real Time MIDI Version: ") + QString::fromStdString(midiVersion),
                             10, midiVersionLineOffset, 0, 0);

    m_Ok = new QPushButton(mnemonicText(QStringLiteral("~Ok")), m_Client);
    setObjectId(m_Ok, id + okOffset);
    m_Ok->setMinimumSize(338, 30);
    // Ok is the default button, so Enter closes the box.
    m_Ok->setDefault(true);

    auto* cells = new QGridLayout(m_Client);
    // The items sit in rows 1, 3, 4, 6 and 8, each spanning four columns.
    cells->addWidget(m_Picture, 1, 1, 1, 4);
    cells->setRowMinimumHeight(2, 6);
    cells->addWidget(m_ProductLine, 3, 1, 1, 4);
    cells->addWidget(m_VersionLine, 4, 1, 1, 4);
    cells->setRowMinimumHeight(5, 6);
    cells->addWidget(m_MidiVersionLine, 6, 1, 1, 4);
    cells->setRowMinimumHeight(7, 6);
    cells->addWidget(m_Ok, 8, 1, 1, 4, Qt::AlignHCenter);
    // The spacing rows share the height left over, so the items spread down the box.
    for (int spacing : {0, 2, 5, 7, 9})
        cells->setRowStretch(spacing, 1);

    IRectangle frame = rect;
    // Above 800 pixels the box widens to 460, keeping the given left and bottom edges.
    if (screenWidth > 800)
        frame = IRectangle::fromSize(rect.left, rect.bottom, 460, 340);
    desktop::placeFrame(this, frame);
}

IProductInfo::~IProductInfo()
{
    // Releases Ok's link explicitly, before the dialog's children are destroyed.
    m_Connections.clear();
}

void IProductInfo::initializePart()
{
    makeConnections();
    emit ready();
}

void IProductInfo::makeConnections()
{
    // Keeps a second call from linking Ok twice.
    if (!m_Connections.empty())
        return;
    m_Connections.push_back(std::make_unique<IProductInfoConnection>(m_Ok, this));
}
