#pragma once
// Small stand-ins for the services the drum windows use, a scratch folder that the windows'
// profiles (DRUMS.INI, SEQUENCE.INI, opened by bare name) live in for one test, and the drum map
// editor opened there. The song is always the real document (services/SongDocument.h).
#include "drums/IDrumMapper.h"
#include "services/IEngineControl.h"
#include "services/IMidiPorts.h"
#include "support/ServiceFakes.h"
#include "support/TempFolder.h"

#include <QListWidget>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace drumtest
{

using fakes::FakePorts;

// Records the transport calls; the listener list is kept so that a test can post to it. It plays
// from play() until stop(), or until a test ends the song (playing = false).
class FakeEngine : public IEngineControl
{
  public:
    void play() override
    {
        calls.push_back("play");
        playing = true;
    }
    void stop() override
    {
        calls.push_back("stop");
        playing = false;
    }
    // The tracks lent to it, which it plays none of, each from its start.
    void lend(const IMidiTrack& track) override
    {
        calls.push_back("lend");
        lent.push_back(&track);
        tick = 0;
    }
    void takeBack() override
    {
        calls.push_back("takeBack");
        lent.clear();
    }
    bool isPlaying() const override { return playing; }
    std::uint64_t songTick() const override { return tick; }
    void setEcho(int) override {}
    EchoParameters echoParameters() const override { return {}; }
    void setEchoParameters(const EchoParameters&) override {}
    void setCountoff(int) override {}
    void setMetronomeModes(int, int) override {}
    void setMetronomeNote(int, int, int) override {}
    void setMetronomeWave(const std::string&) override {}
    void setTimerSensitivity(int) override {}
    void addListener(IEngineListener* listener) override { listeners.push_back(listener); }
    void removeListener(IEngineListener* listener) override { std::erase(listeners, listener); }
    std::vector<std::string> calls;
    std::vector<IEngineListener*> listeners;
    std::vector<const IMidiTrack*> lent;
    bool playing = false;
    std::uint64_t tick = 0;
};

// Makes a fresh folder the current directory for the test's lifetime.
class ScratchFolder
{
  public:
    ScratchFolder()
    {
        m_Previous = std::filesystem::current_path();
        m_Path = makeTempFolder("drums");
        std::filesystem::current_path(m_Path);
    }
    ~ScratchFolder()
    {
        std::filesystem::current_path(m_Previous);
        std::filesystem::permissions(m_Path, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add);
        std::filesystem::remove_all(m_Path);
    }
    std::string file(const std::string& name) const { return (m_Path / name).string(); }
    const std::filesystem::path& path() const { return m_Path; }

  private:
    std::filesystem::path m_Previous;
    std::filesystem::path m_Path;
};

// The drum map editor in a scratch folder, and what a test does in it.
class MapperFixture : public ::testing::Test
{
  protected:
    void openMapper()
    {
        m_Mapper = std::make_unique<IDrumMapper>(16200, nullptr, nullptr, &m_Ports, 1024);
        m_Mapper->initializePart();
    }
    void click(int offset) { m_Mapper->button(offset)->click(); }
    void select(const QString& list)
    {
        const auto found = m_Mapper->listBox()->findItems(list, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << list.toStdString();
        m_Mapper->listBox()->setCurrentItem(found.front());
    }
    QStringList listNames() const
    {
        QStringList names;
        for (int i = 0; i < m_Mapper->listBox()->count(); ++i)
            names << m_Mapper->listBox()->item(i)->text();
        return names;
    }

    ScratchFolder m_Folder;
    FakePorts m_Ports;
    std::unique_ptr<IDrumMapper> m_Mapper;
};

} // namespace drumtest
