#pragma once
// A window test's edit in an event list, as a user makes it: the list of a track opened through
// the main window's map windows, the first line holding a text selected and deleted, the list
// closed once it has loaded again.
#include "maps/IColumnListBox.h"
#include "maps/IEventList.h"
#include "maps/IMapWindowsOpener.h"
#include "model/IMidiTrack.h"
#include "support/MainWindowDriver.h"
#include "support/SettleEvents.h"

#include <QPushButton>
#include <QString>
#include <gtest/gtest.h>

inline void deleteFirstLineHolding(IArveloSequencer& window, const IMidiTrack& track, const QString& text)
{
    auto& opener = static_cast<IMapWindowsOpener&>(drive(window).mapWindows());
    opener.openEventList(track);
    IEventList* list = opener.eventLists().back();
    ASSERT_TRUE(settle([list] { return !list->isLoading(); }));
    int row = -1;
    for (int i = 0; i < list->listBox()->count() && row < 0; ++i)
        if (list->listBox()->item(i)->text().contains(text))
            row = i;
    ASSERT_GE(row, 0) << text.toStdString();
    list->listBox()->setCurrentRow(row);
    list->button(IEventList::deleteOffset)->click();
    ASSERT_TRUE(settle([list] { return !list->isLoading(); }));
    list->close();
}
