/*
 * Keeps the help tables in two process-wide maps: one from table id to its window entries, one
 * from subtable id to its control panels. The define calls fill them and the lookups read them.
 * panelFor prefers a control's own panel from the window's subtable and falls back to the window's
 * extended panel.
 */
#include "platform/ui/IHelpTable.h"

namespace
{

struct Tables {
    std::map<unsigned long, std::map<unsigned long, IHelpTableEntry>> tables;
    std::map<unsigned long, std::map<unsigned long, int>> subtables;
};

Tables& tables()
{
    // A function-local static is built on first use, so a definition made during start-up never
    // meets an unconstructed map.
    static Tables all;
    return all;
}

const IHelpTableEntry* entryOf(unsigned long table, unsigned long window)
{
    const auto found = tables().tables.find(table);
    if (found == tables().tables.end())
        return nullptr;
    const auto entry = found->second.find(window);
    return entry == found->second.end() ? nullptr : &entry->second;
}

} // namespace

void IHelpTable::defineTable(unsigned long id, std::map<unsigned long, IHelpTableEntry> windows)
{
    tables().tables[id] = std::move(windows);
}

void IHelpTable::defineSubtable(unsigned long id, std::map<unsigned long, int> controlPanels)
{
    tables().subtables[id] = std::move(controlPanels);
}

void IHelpTable::clear()
{
    tables().tables.clear();
    tables().subtables.clear();
}

std::optional<int> IHelpTable::extendedPanel(unsigned long table, unsigned long window)
{
    const IHelpTableEntry* entry = entryOf(table, window);
    // A stored panel of 0 means none, so it is reported as no panel rather than as panel 0.
    if (entry == nullptr || entry->extendedPanel == 0)
        return std::nullopt;
    return entry->extendedPanel;
}

std::optional<int> IHelpTable::panelFor(unsigned long table, unsigned long window, unsigned long control)
{
    const IHelpTableEntry* entry = entryOf(table, window);
    if (entry == nullptr)
        return std::nullopt;
    if (entry->subtable != 0) {
        const auto sub = tables().subtables.find(entry->subtable);
        // A subtable id with no definition, or a subtable with no entry for the control, falls
        // through to the window's panel.
        if (sub != tables().subtables.end()) {
            const auto panel = sub->second.find(control);
            if (panel != sub->second.end())
                return panel->second;
        }
    }
    return extendedPanel(table, window);
}
