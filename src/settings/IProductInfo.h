#pragma once
// "Product Information": the About box. It shows the product's picture, its name and version, and
// the version of the real-time MIDI service in use ("Real Time MIDI Version: " followed by nothing
// when the service cannot tell, or when there is none). Ok closes it with 0.
#include "platform/ui/IRectangle.h"

#include <QDialog>
#include <QString>

#include <memory>
#include <vector>

class IMidiPorts;
class QLabel;
class QPushButton;
class QWidget;

class IProductInfo : public QDialog
{
    Q_OBJECT
  public:
    // Offsets of the children's ids from the dialog's id (the main window passes 15000).
    enum ChildOffset {
        productLineOffset = 1,
        versionLineOffset = 2,
        pictureOffset = 3,
        okOffset = 4,
        midiVersionLineOffset = 7
    };
    // The picture's resource id.
    static constexpr unsigned long pictureId = 551;

    static IRectangle defaultFramingSpec();
    static Qt::WindowFlags defaultStyle();
    static QString defaultTitle();

    // ports may be null (no MIDI service).
    IProductInfo(IMidiPorts* ports, unsigned long id, QWidget* parent, QWidget* owner, int screenWidth,
                 const IRectangle& rect = defaultFramingSpec(), Qt::WindowFlags style = defaultStyle(),
                 const QString& title = defaultTitle());
    ~IProductInfo() override;

    // Wires Ok and announces the part.
    void initializePart();

    QLabel* picture() const { return m_Picture; }
    QLabel* productLine() const { return m_ProductLine; }
    QLabel* versionLine() const { return m_VersionLine; }
    QLabel* midiVersionLine() const { return m_MidiVersionLine; }
    QPushButton* okButton() const { return m_Ok; }

  signals:
    void ready();

  private:
    class IProductInfoConnection;
    void makeConnections();

    QWidget* m_Client;
    QLabel* m_ProductLine;
    QLabel* m_VersionLine;
    QLabel* m_Picture;
    QPushButton* m_Ok;
    QLabel* m_MidiVersionLine;
    std::vector<std::unique_ptr<IProductInfoConnection>> m_Connections;
};
