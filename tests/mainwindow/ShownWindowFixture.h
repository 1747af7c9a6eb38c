#pragma once
// A main window started on the virtual service and shown, whose commands a test reaches through
// their menu items, as a user would.
#include "MainWindowFixture.h"

#include <QAction>
#include <QApplication>
#include <QTimer>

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
        QAction* item = window->menuItem(id);
        ASSERT_NE(item, nullptr) << id;
        ASSERT_TRUE(item->isEnabled()) << id;
        item->trigger();
    }
    // Chooses the menu item `id`; once the modal dialog it opens shows, `act` gets it.
    template <class Dialog> void chooseAndAct(unsigned long id, std::function<void(Dialog&)> act)
    {
        bool acted = false;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            acted = true;
            act(*dialog);
        });
        choose(id);
        deliverCommands();
        EXPECT_TRUE(acted);
    }
    IMidiTrack& track(std::size_t position) { return *window->tracks().elementAtPosition(position); }
};
