#pragma once
// The wave bank "Digital Audio": a modal frame in which wave files are opened into wave windows
// (one per file, stacked in a scrollable column, each with its two channels on voices of the
// audio library), selected by a click for the voice panel above them, replayed by a double
// click, and closed. A file that does not load is refused with the library's message and leaves
// nothing behind; a file of more than two channels opens with its first two, and the wave bank
// says that the others are not played. The wave bank deletes itself when its window closes, and
// its wave windows return their voices.
#include "platform/ui/ICommandHandler.h"
#include "platform/ui/IRectangle.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <vector>

class IWavePanel;
class IWaveWindow;
class QAction;
class QMenuBar;
class QScrollArea;
class QVBoxLayout;

class ISampler : public QDialog, public ICommandHandler
{
    Q_OBJECT

  public:
    static constexpr unsigned long panelId = 16350;
    static constexpr unsigned long waveWindowId = 16350;
    enum ChildOffset {
        viewPortOffset = 1,
        setCanvasOffset = 2,
        fileMenuOffset = 5,
        openOffset = 8,
        closeOffset = 9,
        exitOffset = 10
    };

    static IRectangle defaultFramingSpec();
    static Qt::WindowFlags defaultStyle();
    static QString defaultTitle();

    ISampler(unsigned long id, QWidget* parent, QWidget* owner, int screenWidth,
             const IRectangle& rect = defaultFramingSpec(), Qt::WindowFlags style = defaultStyle(),
             const QString& title = defaultTitle());
    ~ISampler() override;

    ISampler& initializePart();
    void makeConnections();

    // File > Open: asks for a wave file and opens it (nothing when the user cancels).
    void openVisualWave();
    // Opens `path` into a new wave window at the bottom; false (after saying why) when no voices
    // are left or the file does not load.
    bool openWaveFile(const QString& path);
    // File > Close: closes the selected wave window, if any.
    void closeVisualWave();

    // The file dialog: returns the chosen file, or an empty text when cancelled. Tests replace it.
    using FileChooser = std::function<QString(QWidget* owner)>;
    void setFileChooser(FileChooser chooser) { m_ChooseFile = std::move(chooser); }

    IWavePanel* wavePanel() const { return m_Panel; }
    const std::vector<IWaveWindow*>& waveWindows() const { return m_WaveWindows; }
    unsigned nextWaveNumber() const { return static_cast<unsigned>(m_WaveWindows.size()) + 1; }
    QMenuBar* menuBar() const { return m_MenuBar; }
    QAction* menuItem(unsigned long offset) const;

  signals:
    void ready();

  protected:
    bool command(const ICommand& command) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void windowResize(int width);
    void sizeDisplays(IWaveWindow* window, int width);

    unsigned long m_Id;
    int m_ScreenWidth;
    IWavePanel* m_Panel = nullptr;
    QScrollArea* m_ViewPort = nullptr;
    QWidget* m_SetCanvas = nullptr;
    QVBoxLayout* m_Deck = nullptr;
    QMenuBar* m_MenuBar = nullptr;
    std::vector<QAction*> m_MenuItems;
    std::vector<IWaveWindow*> m_WaveWindows;
    FileChooser m_ChooseFile;
};
