// The About box: its lines, the MIDI service's version (or nothing when the service cannot tell)
// and its width on wide and narrow screens.
#include "settings/IProductInfo.h"

#include "platform/ui/Desktop.h"
#include "services/IMidiPorts.h"

#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

#include <string>

namespace
{

// An IMidiPorts fake whose only working member is version; every other member reports nothing or
// failure.
class VersionPorts : public IMidiPorts
{
  public:
    std::uint32_t outputInstance() const override { return 0; }
    std::uint32_t inputInstance() const override { return 0; }
    std::uint32_t applicationInstance(int) const override { return 0; }
    std::int64_t hardwareInstanceFor(std::uint32_t) const override { return -1; }
    std::uint32_t stopInstance() const override { return 0; }
    int portCount() const override { return 0; }
    std::vector<std::string> portInstanceNames() const override { return {}; }
    int portNames(char*, int) const override { return -1; }
    bool portCanDo(int, bool) const override { return false; }
    int selectInputPort(const std::string&) override { return -1; }
    int selectOutputPort(const std::string&) override { return -1; }
    // A status of 0 means success and hands back the reported text. Any other status marks a
    // failure.
    int version(std::string& text) override
    {
        // A failing service leaves the text alone.
        if (status == 0)
            text = reported;
        else
            text += "garbage";
        return status;
    }
    int createInstance(std::uint32_t*) override { return -1; }
    int addLink(std::uint32_t, std::uint32_t) override { return 0; }
    int removeLink(std::uint32_t, std::uint32_t) override { return 0; }
    int sendNow(const MidiMessage*, int) override { return 0; }

    // Set to a nonzero value to make version fail; reported is the text returned on success.
    int status = 0;
    std::string reported = "1.0.2.0.5";
};

TEST(ProductInfo, ShowsTheProductAndTheServicesVersion)
{
    VersionPorts ports;
    IProductInfo dialog(&ports, 15000, nullptr, nullptr, 1024);
    dialog.initializePart();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Product Information"));
    EXPECT_EQ(dialog.productLine()->text(), QStringLiteral("Arvelo Sequencer - Beta"));
    EXPECT_EQ(dialog.versionLine()->text(), QStringLiteral("Version 1.5"));
    EXPECT_EQ(dialog.midiVersionLine()->text(), QStringLiteral("Real Time MIDI Version: 1.0.2.0.5"));
    EXPECT_EQ(dialog.picture()->pixmap().size(), QSize(320, 60));
    // The version label is the child with object name "15007", so it can be found by that name.
    EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("15007")), dialog.midiVersionLine());

    dialog.setResult(-1);
    dialog.show();
    // OK hides the About box and leaves a result of 0, replacing the -1 set just before.
    dialog.okButton()->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), 0);
}

TEST(ProductInfo, WithoutAVersionTheLineEndsAfterItsLabel)
{
    VersionPorts failing;
    failing.status = 7;
    IProductInfo refused(&failing, 15000, nullptr, nullptr, 1024);
    // The line ends after its label even though the failing fake appends to the text, so the text
    // from a failed call is not shown. A null service gives the same line.
    EXPECT_EQ(refused.midiVersionLine()->text(), QStringLiteral("Real Time MIDI Version: "));
    IProductInfo noService(nullptr, 15000, nullptr, nullptr, 1024);
    EXPECT_EQ(noService.midiVersionLine()->text(), QStringLiteral("Real Time MIDI Version: "));
}

TEST(ProductInfo, IsWiderOnAScreenWiderThan800Pixels)
{
    IProductInfo narrow(nullptr, 15000, nullptr, nullptr, 800);
    IProductInfo wide(nullptr, 15000, nullptr, nullptr, 801);
    // 800 pixels still counts as narrow (409 wide), while 801 already gives the wide frame of 460
    // by 340.
    EXPECT_EQ(desktop::frameRectangle(&narrow).width(), 409);
    EXPECT_EQ(desktop::frameRectangle(&wide).width(), 460);
    EXPECT_EQ(desktop::frameRectangle(&wide).height(), 340);
}

} // namespace
