#pragma once
// A disk that fills up in the middle of a write, for as long as the object lives: every file the
// process writes is cut at `bytes`, and the write past that fails with EFBIG (SIGXFSZ is ignored
// meanwhile, so that it does not end the process). The limit and the signal's handling go back
// to what they were at the end of the scope, even when an assertion leaves it early, so that
// nothing else the test writes is cut.
#include <csignal>
#include <sys/resource.h>

class FileSizeLimit
{
  public:
    explicit FileSizeLimit(rlim_t bytes) : m_OldSignal(std::signal(SIGXFSZ, SIG_IGN))
    {
        if (::getrlimit(RLIMIT_FSIZE, &m_Old) != 0)
            return;
        rlimit lower = m_Old;
        lower.rlim_cur = bytes;
        m_Set = ::setrlimit(RLIMIT_FSIZE, &lower) == 0;
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    ~FileSizeLimit()
    {
        if (m_Set)
            ::setrlimit(RLIMIT_FSIZE, &m_Old);
        std::signal(SIGXFSZ, m_OldSignal);
    }

    // False when the system refused the limit: the test cannot stand for a full disk then.
    bool isSet() const { return m_Set; }

  private:
    void (*m_OldSignal)(int);
    rlimit m_Old{};
    bool m_Set = false;
};
