/*
 * Makes the mixer and the controller panel, each wired by initializePart() before it is returned,
 * and lets the main window reach the mixer as a volume list or bring it up; any other window given
 * to showMixer is only shown and raised.
 */
#include "livetools/IMixerCommands.h"

#include "livetools/IControllerPanel.h"
#include "livetools/IMixer.h"

namespace livetools
{

std::unique_ptr<QMainWindow> makeMixer(IMidiPorts* midi, ISongEditor* song, IEngineControl* engine,
                                       const IRectangle& rect)
{
    // An empty rectangle falls back to the mixer's default framing.
    auto mixer = std::make_unique<ITrackMixer>(midi, 15625, nullptr, nullptr, song, engine,
                                               rect.isEmpty() ? ITrackMixer::defaultFramingSpec() : rect);
    mixer->initializePart();
    return mixer;
}

IVolumeList* volumeListOf(QMainWindow* mixer)
{
    return dynamic_cast<ITrackMixer*>(mixer);
}

void showMixer(QMainWindow& window)
{
    auto* mixer = dynamic_cast<ITrackMixer*>(&window);
    if (mixer != nullptr) {
        mixer->updateVolumeList();
        mixer->showEngineEchoSettings();
    }
    window.show();
    window.raise();
}

std::unique_ptr<QMainWindow> makeControllerPanel(IMidiPorts* midi, int screenWidth)
{
    auto panel = std::make_unique<IMIDIControllers>(15850, nullptr, nullptr, midi, screenWidth);
    panel->initializePart();
    return panel;
}

} // namespace livetools
