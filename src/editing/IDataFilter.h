#pragma once
// "Data Filter": the modal dialog that edits the two data filters the main window keeps. It opens on the
// primary filter; Ok stores it and, when "Use Secondary Filter" is selected, the same window
// turns into the editor of the secondary filter for a second pass (titled "Secondary Filter").
// Ok without the box switches the secondary filter off (all its kinds deselected). Only a
// selected kind's ranges are stored; the MIDI channel range always is. A number typed outside a
// field's own range is told at Ok, which then stores nothing and stays in its pass. Ranges are not
// checked against each other: a low bound above the high one selects nothing of that kind.
#include "model/FilterSettings.h"
#include "platform/ui/IPartConnection.h"
#include "platform/ui/IRectangle.h"

#include <QDialog>
#include <QString>

#include <array>
#include <memory>
#include <vector>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QWidget;

class IDataFilter : public QDialog
{
    Q_OBJECT
  public:
    // Offsets of the children's ids from the dialog's id (every opener passes 15350).
    enum ChildOffset {
        noteBoxOffset = 1,
        controllerBoxOffset = 2,
        keyPressureBoxOffset = 3,
        programBoxOffset = 4,
        bendBoxOffset = 5,
        channelPressureBoxOffset = 6,
        channelLabelOffset = 7,
        rangeGroupOffset = 8,
        noteLowOffset = 9,
        noteHighOffset = 10,
        controllerLowOffset = 11,
        controllerHighOffset = 12,
        keyLowOffset = 13,
        keyHighOffset = 14,
        programLowOffset = 15,
        programHighOffset = 16,
        bendLowOffset = 17,
        bendHighOffset = 18,
        channelPressureLowOffset = 19,
        channelPressureHighOffset = 20,
        channelLowOffset = 21,
        channelHighOffset = 22,
        valueGroupOffset = 23,
        velocityLowOffset = 24,
        velocityHighOffset = 25,
        controllerValueLowOffset = 26,
        controllerValueHighOffset = 27,
        keyPressureLowOffset = 28,
        keyPressureHighOffset = 29,
        durationGroupOffset = 30,
        durationLowOffset = 31,
        durationHighOffset = 32,
        useSecondaryOffset = 33,
        buttonSetOffset = 34,
        okOffset = 35,
        cancelOffset = 36,
        infoAreaOffset = 37,
        flyOverOffset = 38
    };
    static constexpr unsigned long clientId = 32776;
    // What the info area shows while the pointer is over no control with a help text.
    static constexpr const char* infoText =
        "Data Filter -Determines what events will be affected by editing commands";

    static IRectangle defaultFramingSpec();
    static Qt::WindowFlags defaultStyle();
    static QString defaultTitle();

    // Loads the controls from the primary filter of `filters`, which Ok writes; wider screens than
    // 800 pixels get a larger frame.
    IDataFilter(unsigned long id, QWidget* parent, QWidget* owner, EditFilters& filters, int screenWidth,
                const IRectangle& rect = defaultFramingSpec(), Qt::WindowFlags style = defaultStyle(),
                const QString& title = defaultTitle());
    ~IDataFilter() override;

    void initializePart();

    // Copies the filter of the current pass into the controls.
    void loadFilter();
    // The Ok action (see the top of this file).
    void storeFilter();
    void accept() override { storeFilter(); }
    // Cancel (and Escape, the close box): closed with 0; a filter already stored stays.
    void reject() override;

    int secondaryPass() const { return m_SecondaryPass; }

    // The kind boxes in the order Note, Ctrl, Key Aft, Prog, Bend, Chan Aft.
    QCheckBox* kindBox(int kind) const { return m_KindBoxes[static_cast<std::size_t>(kind)]; }
    // Any field by its id offset (the spin buttons from noteLowOffset to durationHighOffset).
    QSpinBox* field(ChildOffset offset) const;
    QCheckBox* useSecondaryBox() const { return m_UseSecondary; }
    QPushButton* okButton() const { return m_Ok; }
    QPushButton* cancelButton() const { return m_Cancel; }
    QLabel* infoArea() const { return m_InfoArea; }

  signals:
    void ready();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    using IDataFilterConnection = IPartConnection<IDataFilter>;
    void makeConnections();
    void okClicked() { storeFilter(); }
    void cancelClicked() { reject(); }
    FilterSettings& currentFilter() const;
    void writeControls(FilterSettings& filter);
    // The range fields of a kind take input only while its box is selected: Ok reads them for a
    // selected kind only.
    void enableKindFields();
    // Tells the first number typed outside its field's range (true), of the fields Ok stores.
    bool tellRefusedEntry();
    void addHelp(QWidget* control, const char* shortText, const char* longText);

    unsigned long m_Id;
    EditFilters& m_Filters;
    QWidget* m_Client;
    std::array<QCheckBox*, 6> m_KindBoxes{};
    QLabel* m_ChannelLabel;
    QGroupBox* m_RangeGroup;
    QGroupBox* m_ValueGroup;
    QGroupBox* m_DurationGroup;
    // The fields by offset - noteLowOffset (null for the offsets of the groups).
    std::array<QSpinBox*, durationHighOffset - noteLowOffset + 1> m_Fields{};
    QCheckBox* m_UseSecondary;
    QWidget* m_ButtonSet;
    QPushButton* m_Ok;
    QPushButton* m_Cancel;
    QLabel* m_InfoArea;
    std::vector<std::unique_ptr<IDataFilterConnection>> m_Connections;
    int m_SecondaryPass = 0;
    int m_ScreenWidth;
};
