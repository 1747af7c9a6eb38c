#pragma once
// A main window started on the virtual service and shown, whose commands a test reaches through
// their menu items, as a user would.
#include "MainWindowFixture.h"

#include <QAction>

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
        QAction* item = window->menuItem(id);
        ASSERT_NE(item, nullptr) << id;
        ASSERT_TRUE(item->isEnabled()) << id;
        item->trigger();
    }
    IMidiTrack& track(std::size_t position) { return *window->tracks().elementAtPosition(position); }
};
