#pragma once
// Waiting in a window test: the event loop runs (deferred deletes included) until `done` holds.
// The limit only bounds the wait so that a fault fails the test instead of hanging it; it is far
// beyond what a loaded machine needs, and no test asserts how long anything took.
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>

inline bool settle(const std::function<bool()>& done, qint64 limitMs = 30000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > limitMs)
            return false;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Acts on the modal window of type W once its loop runs.
template <class W> void inModal(std::function<void(W&)> act)
{
    QTimer::singleShot(0, [act] {
        auto* modal = qobject_cast<W*>(QApplication::activeModalWidget());
        ASSERT_NE(modal, nullptr);
        act(*modal);
    });
}
