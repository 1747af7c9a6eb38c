#pragma once
// Help tables as resources: a help table gives each window id its extended-help panel and,
// optionally, a subtable that gives some of the window's control ids a panel of their own.
// Tables are defined once at start-up (thread 1) and read by the help windows.
#include <map>
#include <optional>

struct IHelpTableEntry {
    unsigned long subtable = 0; // 0: none
    int extendedPanel = 0;      // 0: none
};

class IHelpTable
{
  public:
    // Replaces any earlier definition of the same id.
    static void defineTable(unsigned long id, std::map<unsigned long, IHelpTableEntry> windows);
    static void defineSubtable(unsigned long id, std::map<unsigned long, int> controlPanels);
    static void clear();

    // The extended-help panel of a window in a help table.
    static std::optional<int> extendedPanel(unsigned long table, unsigned long window);
    // The panel for a control of a window: the control's own panel when the window's subtable
    // names it, else the window's extended-help panel.
    static std::optional<int> panelFor(unsigned long table, unsigned long window, unsigned long control);
};
