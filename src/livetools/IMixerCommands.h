#pragma once
// How the main window makes and shows the mixer and the controller panel. Each is made once,
// wired and kept; showing it again shows the same window.
#include "platform/ISequence.h"
#include "platform/ui/IRectangle.h"

#include <memory>

class IEngineControl;
class IMidiPorts;
class IMidiTrack;
class IVolumeList;
class QMainWindow;
class SongChanges;

namespace livetools
{

// The mixer (id 15625, no parent, no owner) at `rect`, wired, following the song's changes;
// hidden. midi, engine and changes may be null. The grid follows a knob's change through the song's
// change notice.
std::unique_ptr<QMainWindow> makeMixer(IMidiPorts* midi, ISequence<IMidiTrack*>* tracks,
                                       IEngineControl* engine, const IRectangle& rect,
                                       SongChanges* changes = nullptr);
// The mixer's strips as the main window refreshes them; null for any other window.
IVolumeList* volumeListOf(QMainWindow* mixer);
// Strips in line with the track list, the echo panel at the engine's values, shown on top.
void showMixer(QMainWindow& mixer);

// The controller panel (id 15850, no parent, no owner) at its own rectangle, wired; hidden.
std::unique_ptr<QMainWindow> makeControllerPanel(IMidiPorts* midi, int screenWidth);

} // namespace livetools
