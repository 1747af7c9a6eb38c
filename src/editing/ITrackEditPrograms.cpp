// The track properties dialog's port, channel and program controls: what they show and the bank and
// program changes they send so the musician hears a choice before applying it.
#include "editing/ITrackEdit.h"
#include "model/IMidiTrack.h"
#include "model/TrackProperties.h"
#include "platform/ui/IListSpinButton.h"
#include "services/IMidiPorts.h"
#include "services/SongWriter.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

namespace tp = trackproperties;

void ITrackEdit::showPortName()
{
    const int shown = shownNumber(*m_PortSpin);
    if (shown == -1) {
        m_PortName->clear();
    } else {
        const auto index = static_cast<std::size_t>(shown - 1);
        m_PortName->setText(index < m_PortNames.size() ? QString::fromStdString(m_PortNames[index])
                                                       : QString());
    }
}

void ITrackEdit::portChanged()
{
    if (m_Filling)
        return;
    showPortName();
    // The track plays on the chosen port at once; while the transport holds the track the spin
    // goes back to the port it plays on.
    const int port = chosenPort();
    if (m_Track == nullptr || m_Track->port() == port)
        return;
    if (refusedLive("port")) {
        const int playing = m_Track->port();
        m_Filling = true;
        if (playing == m_CapturedPort)
            m_PortSpin->spinTo(m_FilledPortItem == -1 ? QString::fromLatin1(tp::noneItem)
                                                      : QString::number(m_FilledPortItem));
        else if (playing < 0 || !m_PortSpin->spinTo(QString::number(playing + 1)))
            m_PortSpin->spinTo(QString::fromLatin1(tp::noneItem));
        m_Filling = false;
        showPortName();
        return;
    }
    changeSettings([port](TrackPreviewWriter track) { track.setPort(port); });
}

void ITrackEdit::channelChanged()
{
    if (m_Filling || m_Track == nullptr)
        return;
    const int channel = chosenChannel();
    if (m_Track->channel() == channel)
        return;
    // The engine records the armed track's channel while the transport runs: the spin goes back
    // to the channel the track has.
    if (refusedLive("channel")) {
        const int playing = m_Track->channel();
        m_Filling = true;
        m_ChannelSpin->setValue(playing == m_CapturedChannel ? m_FilledChannelItem : playing + 1);
        m_Filling = false;
        return;
    }
    changeSettings([channel](TrackPreviewWriter track) { track.setChannel(channel); });
}

void ITrackEdit::showProgramInList()
{
    // The list holds "(none)" and then one entry per spin item after "-", in the spin's order.
    const int index = m_ProgramSpin->value();
    if (index >= 0 && index < m_ProgramList->count() && index != m_ProgramList->currentIndex()) {
        const bool filling = m_Filling;
        m_Filling = true; // the spin already shows this program
        m_ProgramList->setCurrentIndex(index);
        m_Filling = filling;
    }
}

void ITrackEdit::programListSelected()
{
    if (m_Filling)
        return;
    const QString item =
        QString::fromStdString(tp::spinItemOfEntry(m_ProgramList->currentText().toStdString()));
    m_ProgramSpin->spinTo(item);
}

std::uint32_t ITrackEdit::previewInstance() const
{
    const int shown = shownNumber(*m_PortSpin);
    return m_Ports->instanceForPort(shown == -1 ? -1 : shown - 1);
}

void ITrackEdit::send(std::uint32_t instance, bool bank, int number, int channel)
{
    const MidiMessage message = bank ? tp::bankSelectMessage(instance, channel, number)
                                     : tp::programChangeMessage(instance, channel, number);
    m_Ports->sendNow(&message, 1);
}

void ITrackEdit::sendBankPreview()
{
    if (m_Filling || m_Ports == nullptr)
        return;
    const int bank = shownNumber(*m_BankSpin);
    if (bank == -1)
        return;
    send(previewInstance(), true, bank, m_ChannelSpin->value() - 1);
}

void ITrackEdit::sendProgramPreview()
{
    if (m_Filling || m_Ports == nullptr)
        return;
    const int program = shownNumber(*m_ProgramSpin);
    if (program == -1)
        return;
    send(previewInstance(), false, tp::storedProgram(program, m_RangeType), m_ChannelSpin->value() - 1);
}
