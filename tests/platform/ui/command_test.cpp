// Commands to windows: the parameter layout, posting and sending on thread 1, and posting from
// other threads through a port that outlives its window.
#include "platform/ui/ICommandHandler.h"
#include "platform/ui/ICommandPort.h"

#include <QCoreApplication>
#include <QWidget>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{

// Records each command it receives, then calls the optional onCommand hook. It returns handles as
// its result, which sendCommand passes back to its caller.
class Recorder : public ICommandHandler
{
  public:
    std::vector<ICommand> seen;
    bool handles = true;
    std::function<void(const ICommand&)> onCommand;

  protected:
    bool command(const ICommand& c) override
    {
        seen.push_back(c);
        if (onCommand)
            onCommand(c);
        return handles;
    }
};

void deliverPosted()
{
    // A null receiver delivers the queued command events of every object, not of one window only.
    QCoreApplication::sendPostedEvents(nullptr, ICommandEvent::eventType());
}

} // namespace

TEST(Command, ParametersCarryTheIdRowAndColumnInTheirWords)
{
    struct Case {
        ICommand command;
        std::uint32_t parameter1, parameter2;
        std::uint32_t id;
        int row, column;
    };
    const Case cases[] = {
        {ICommand::atCell(4247, 5, 8), 5u * 65536u + 4247u, 8u * 65536u, 4247, 5, 8},
        {ICommand::atCell(4246, 33, 12), 33u * 65536u + 4246u, 12u * 65536u, 4246, 33, 12},
        {ICommand::plain(4248), 4248, 0, 4248, 0, 0},
        {ICommand::plain(16356, 7), 16356, 7, 16356, 0, 0},
    };
    // atCell puts the row in the high 16 bits of parameter1 and the id in its low 16 bits, and the
    // column in the high 16 bits of parameter2. For example, atCell(4246, 33, 12) gives 33 * 65536
    // + 4246 = 2166934 and 12 * 65536 = 786432. plain leaves row and column at 0 and puts any
    // extra value in parameter2.
    for (const Case& c : cases) {
        EXPECT_EQ(c.command.parameter1, c.parameter1);
        EXPECT_EQ(c.command.parameter2, c.parameter2);
        EXPECT_EQ(c.command.id(), c.id);
        EXPECT_EQ(c.command.row(), c.row);
        EXPECT_EQ(c.command.column(), c.column);
    }
}

TEST(Command, PostIsQueuedAndSendOnThreadOneIsDeliveredAtOnce)
{
    QWidget window;
    Recorder handler;
    handler.handleEventsFor(&window);

    // A posted command waits in the event queue until posted events are delivered.
    postCommand(&window, ICommand::plain(4302));
    EXPECT_TRUE(handler.seen.empty());
    // Sending on this thread calls the handler at once and returns the handler's result.
    EXPECT_TRUE(sendCommand(&window, ICommand::plain(4308)));
    ASSERT_EQ(handler.seen.size(), 1u);
    EXPECT_EQ(handler.seen[0].id(), 4308u);
    deliverPosted();
    ASSERT_EQ(handler.seen.size(), 2u);
    EXPECT_EQ(handler.seen[1].id(), 4302u);

    handler.handles = false;
    EXPECT_FALSE(sendCommand(&window, ICommand::plain(16356)));

    handler.stopHandlingEventsFor(&window);
    // After stopHandlingEventsFor, a send reaches no handler, so the count stays at 3.
    sendCommand(&window, ICommand::plain(4296));
    EXPECT_EQ(handler.seen.size(), 3u);
    // A null window is accepted: the post is dropped and the send returns false.
    postCommand(nullptr, ICommand::plain(1));
    EXPECT_FALSE(sendCommand(nullptr, ICommand::plain(1)));
}

TEST(CommandPort, PostsFromManyThreadsArriveCompleteAndInOrderPerThread)
{
    QWidget window;
    Recorder handler;
    handler.handleEventsFor(&window);
    auto port = ICommandPort::create(&window);

    constexpr int threads = 4;
    constexpr int perThread = 500;
    std::vector<std::thread> posters;
    posters.reserve(threads);
    for (int t = 0; t < threads; ++t)
        posters.emplace_back([port, t] {
            for (int i = 0; i < perThread; ++i)
                port->post(ICommand{static_cast<std::uint32_t>(4296 + t), static_cast<std::uint32_t>(i)});
        });
    for (auto& poster : posters)
        poster.join();
    deliverPosted();

    ASSERT_EQ(handler.seen.size(), static_cast<std::size_t>(threads * perThread));
    std::vector<std::uint32_t> next(threads, 0);
    // Commands from different threads may interleave, but each thread's numbers must arrive as 0,
    // 1, 2 and so on. id - 4296 recovers the thread index.
    for (const ICommand& c : handler.seen) {
        const std::size_t t = c.id() - 4296;
        ASSERT_LT(t, next.size());
        EXPECT_EQ(c.parameter2, next[t]++);
    }
}

TEST(CommandPort, SendFromAnotherThreadPostsInsteadOfWaitingForThreadOne)
{
    QWidget window;
    Recorder handler;
    handler.handleEventsFor(&window);
    auto port = ICommandPort::create(&window);

    // Thread 1 is busy joining the sender; a send that waited for it would never return.
    bool sentSynchronously = true;
    std::thread sender([&] { sentSynchronously = port->send(ICommand::plain(4308)); });
    sender.join();
    EXPECT_FALSE(sentSynchronously);
    EXPECT_TRUE(handler.seen.empty());
    deliverPosted();
    ASSERT_EQ(handler.seen.size(), 1u);
    EXPECT_EQ(handler.seen[0].id(), 4308u);

    // On thread one, send delivers at once and returns the handler's true.
    EXPECT_TRUE(port->send(ICommand::plain(16356)));
    EXPECT_EQ(handler.seen.size(), 2u);
}

TEST(CommandPort, ClosesWithItsWindowAndDropsLaterCommands)
{
    auto* window = new QWidget;
    auto port = ICommandPort::create(window);
    EXPECT_TRUE(port->post(ICommand::plain(4302)));
    delete window; // the queued command goes with it
    // With its window gone, the port reports itself closed, and both post and send refuse with
    // false.
    EXPECT_FALSE(port->isOpen());
    EXPECT_FALSE(port->post(ICommand::plain(4302)));
    EXPECT_FALSE(port->send(ICommand::plain(4308)));
    // Delivering afterwards must not reach the deleted window.
    deliverPosted();
}

TEST(CommandPort, AWindowDestroyedWhileAnotherThreadPostsIsNeverReached)
{
    // Several rounds give the deletion more chances to fall at a different moment of the poster's
    // loop.
    for (int round = 0; round < 20; ++round) {
        auto* window = new QWidget;
        auto port = ICommandPort::create(window);
        std::atomic<bool> stop{false};
        std::atomic<int> refused{0};
        std::thread poster([&] {
            while (!stop.load()) {
                if (!port->post(ICommand::plain(4296)))
                    refused.fetch_add(1);
            }
        });
        // The window is deleted once while the poster keeps posting. The loop ends only after the
        // poster sees a refusal, which shows that the port noticed the deletion.
        while (refused.load() == 0) {
            if (window != nullptr) {
                QCoreApplication::processEvents();
                delete window;
                window = nullptr;
            }
            std::this_thread::yield();
        }
        stop.store(true);
        poster.join();
        // Leftover queued commands are delivered after the window is gone and must not reach it.
        deliverPosted();
    }
}

TEST(CommandPort, ACommandHandlerSeesCommandsSentFromInsideAnotherCommand)
{
    QWidget window;
    Recorder handler;
    handler.handleEventsFor(&window);
    auto port = ICommandPort::create(&window);
    // The send made while 4302 is being handled is delivered before deliverPosted returns, so both
    // commands are seen in order.
    handler.onCommand = [&](const ICommand& c) {
        if (c.id() == 4302)
            port->send(ICommand::plain(4303));
    };
    port->post(ICommand::plain(4302));
    deliverPosted();
    ASSERT_EQ(handler.seen.size(), 2u);
    EXPECT_EQ(handler.seen[1].id(), 4303u);
}
