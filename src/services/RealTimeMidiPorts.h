/*
 * RealTimeMidiPorts lets windows use the process's real-time connection through IMidiPorts. It
 * holds a reference and does not own the connection, so the connection must outlive every
 * RealTimeMidiPorts made on it. connection() gives the raw connection to code that needs more than
 * IMidiPorts offers.
 */
#pragma once
// IMidiPorts over the one real-time MIDI connection of the process.
#include "services/IMidiPorts.h"

class IRealTimeMidi;

class RealTimeMidiPorts final : public IMidiPorts
{
  public:
    explicit RealTimeMidiPorts(IRealTimeMidi& connection) : m_Connection(connection) {}

    // It is const but returns a non-const reference, so a caller holding a const adapter can still
    // change the connection.
    IRealTimeMidi& connection() const { return m_Connection; }

    std::uint32_t outputInstance() const override;
    std::uint32_t inputInstance() const override;
    std::uint32_t applicationInstance(int port) const override;
    std::int64_t hardwareInstanceFor(std::uint32_t applicationInstance) const override;
    std::uint32_t stopInstance() const override;
    int portCount() const override;
    std::vector<std::string> portInstanceNames() const override;
    std::vector<std::string> portFullNames() const override;
    int portNames(char* buffer, int size) const override;
    bool portCanDo(int index, bool input) const override;
    std::string portFullName(int index) const override;
    // This override replaces the interface's portCount range check with its own lookup of the
    // port's output attribute.
    bool portCanPlay(int port) const override;
    int selectInputPort(const std::string& text) override;
    int selectOutputPort(const std::string& text) override;
    int version(std::string& text) override;
    int createInstance(std::uint32_t* instance) override;
    int addLink(std::uint32_t from, std::uint32_t to) override;
    int removeLink(std::uint32_t from, std::uint32_t to) override;
    int sendNow(const MidiMessage* messages, int count) override;

  private:
    // It is a reference, so it is bound for good at construction and cannot be reseated or null.
    IRealTimeMidi& m_Connection;
};
