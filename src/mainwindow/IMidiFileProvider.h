#pragma once
// Makes the track grid a drop target for sequence files: a file dragged from a file manager and
// dropped on the grid is opened as if it had been chosen in the Open dialog, with the save
// question first and without touching the file history. Only the first dragged item counts, and
// only a file on this machine has a path to open. While the transport plays or records the grid
// takes no drop: the engine is reading the tracks an open would replace.
//
// The provider watches the grid's drag events; it is the grid's child and goes with it.
#include <QObject>
#include <QString>

class FileCommands;
class ITransportState;
class QMimeData;
class QWidget;

class IMidiFileProvider : public QObject
{
    Q_OBJECT
  public:
    IMidiFileProvider(QWidget* grid, FileCommands& files, const ITransportState& transport);
    ~IMidiFileProvider() override;

    // The path of the first dragged item when it is a file on this machine; empty otherwise.
    static QString droppedFile(const QMimeData* data);
    // Whether the grid takes the drag now.
    bool acceptsDrag(const QMimeData* data) const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    FileCommands& m_Files;
    const ITransportState& m_Transport;
};
