#pragma once
// How the main window makes and shows the mixer and the controller panel. Each is made once,
// wired and kept; showing it again shows the same window.
#include "platform/ui/IRectangle.h"

#include <memory>

class IEngineControl;
class IMidiPorts;
class ISongEditor;
class IVolumeList;
class QMainWindow;

namespace livetools
{

// The mixer (id 15625, no parent, no owner) on the song at `rect`, wired, following the song;
// hidden. midi and engine may be null. The grid follows a knob's change through the song's notice.
std::unique_ptr<QMainWindow> makeMixer(IMidiPorts* midi, ISongEditor* song, IEngineControl* engine,
                                       const IRectangle& rect);
// The mixer's strips as the main window refreshes them; null for any other window.
IVolumeList* volumeListOf(QMainWindow* mixer);
// Strips in line with the track list, the echo panel at the engine's values, shown on top.
void showMixer(QMainWindow& mixer);

// The controller panel (id 15850, no parent, no owner) at its own rectangle, wired; hidden.
std::unique_ptr<QMainWindow> makeControllerPanel(IMidiPorts* midi, int screenWidth);

} // namespace livetools
