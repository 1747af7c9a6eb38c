#pragma once
// A main window started on the virtual service and shown, whose commands a test reaches through
// their menu items, as a user would.
#include "MainWindowFixture.h"

#include <QAction>

#include <functional>

class ShownWindowTest : public MainWindowTest
{
  protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        start();
        showWindow();
    }
    // Triggers the menu item `id`, which must exist and be enabled.
    void choose(unsigned long id)
    {
        QAction* item = drive(window).menuItem(id);
        ASSERT_NE(item, nullptr) << id;
        ASSERT_TRUE(item->isEnabled()) << id;
        item->trigger();
    }
    // Chooses the menu item `id`; once the modal dialog it opens shows, `act` gets it.
    template <class Dialog> void chooseAndAct(unsigned long id, std::function<void(Dialog&)> act)
    {
        actOnModal<Dialog>(
            [this, id] {
                choose(id);
                deliverCommands();
            },
            act);
    }
    const IMidiTrack& track(std::size_t position)
    {
        return *drive(window).tracks().elementAtPosition(position);
    }
    // Arranges a track for a test as a song read from a file has it: the change is made as an edit
    // makes it (the views and the engine follow), and the song holds nothing to save.
    void arrangeTrack(std::size_t position, const std::function<void(IMidiTrack&)>& change)
    {
        drive(window).editTrack(position, change);
        drive(window).markSaved();
    }
};
