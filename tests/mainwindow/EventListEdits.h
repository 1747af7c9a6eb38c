#pragma once
// A window test's edits in an event list, as a user makes them: the list of a track opened
// through the main window's map windows, the first line holding a text selected and deleted, or
// an event added at its time, the list closed once it has loaded again.
#include "maps/IAddEvent.h"
#include "maps/IColumnListBox.h"
#include "maps/IEventList.h"
#include "maps/IEventWindow.h"
#include "maps/IMapWindowsOpener.h"
#include "model/IMidiTrack.h"
#include "support/MainWindowDriver.h"
#include "support/SettleEvents.h"

#include <QApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QString>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

// The first line of a loaded event list that holds `text`, or -1.
inline int lineHolding(IEventList& list, const QString& text)
{
    for (int i = 0; i < list.listBox()->count(); ++i)
        if (list.listBox()->item(i)->text().contains(text))
            return i;
    return -1;
}

inline void deleteFirstLineHolding(IArveloSequencer& window, const IMidiTrack& track, const QString& text)
{
    auto& opener = static_cast<IMapWindowsOpener&>(drive(window).mapWindows());
    opener.openEventList(track);
    IEventList* list = opener.eventLists().back();
    ASSERT_TRUE(settle([list] { return !list->isLoading(); }));
    const int row = lineHolding(*list, text);
    ASSERT_GE(row, 0) << text.toStdString();
    list->listBox()->setCurrentRow(row);
    list->button(IEventList::deleteOffset)->click();
    ASSERT_TRUE(settle([list] { return !list->isLoading(); }));
    list->close();
}

// Add with the first line holding `text` selected: the kind chosen in the event type dialog, the
// event dialog (which opens at that line's time) filled by `fill`, both closed with OK.
inline void addEventAtLineHolding(IArveloSequencer& window, const IMidiTrack& track, const QString& text,
                                  IAddEvent::ChildOffset kind, const std::function<void(IEventWindow&)>& fill)
{
    auto& opener = static_cast<IMapWindowsOpener&>(drive(window).mapWindows());
    opener.openEventList(track);
    IEventList* list = opener.eventLists().back();
    ASSERT_TRUE(settle([list] { return !list->isLoading(); }));
    const int row = lineHolding(*list, text);
    ASSERT_GE(row, 0) << text.toStdString();
    list->listBox()->setCurrentRow(row);
    // The two dialogs come one after the other, each with a modal loop of its own.
    bool chosen = false;
    bool filled = false;
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* type = qobject_cast<IAddEvent*>(modal); type != nullptr && !chosen) {
            chosen = true;
            type->radio(kind)->setChecked(true);
            type->okButton()->click();
        } else if (auto* dialog = qobject_cast<IEventWindow*>(modal); dialog != nullptr && !filled) {
            filled = true;
            fill(*dialog);
            dialog->okButton()->click();
        }
    });
    watch.start();
    list->button(IEventList::addOffset)->click();
    watch.stop();
    ASSERT_TRUE(chosen && filled);
    ASSERT_TRUE(settle([list] { return !list->isLoading(); }));
    list->close();
}
