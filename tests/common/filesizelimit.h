#pragma once

// Lets this process's files grow to a given size only, while the object
// lives: what a full disk does to a save. A write that crosses the limit
// comes back short (what fits is written, with no error), the next one
// fails with EFBIG. SIGXFSZ, which would end the process, is ignored
// meanwhile; the limit and the handler are put back on destruction.
//
// The limit holds for every file of the process: keep the object's life to
// the one save under test. Writes of more than Qt's 16 KB file buffer reach
// the disk at once and come back short; smaller ones wait in the buffer and
// are cut when it is flushed. A save test wants a case of each.

#include <csignal>
#include <sys/resource.h>

namespace kovatest {

class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t uBytes)
    {
        if (getrlimit(RLIMIT_FSIZE, &m_saved) != 0)
            return;
        m_pOldHandler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = m_saved;
        small.rlim_cur = m_saved.rlim_max == RLIM_INFINITY || uBytes < m_saved.rlim_max ? uBytes : m_saved.rlim_max;
        m_bSet = setrlimit(RLIMIT_FSIZE, &small) == 0;
        if (!m_bSet)
            std::signal(SIGXFSZ, m_pOldHandler);
    }
    ~FileSizeLimit()
    {
        if (!m_bSet)
            return;
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_pOldHandler);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

    // False when the limit could not be set; a test should fail then.
    bool isSet() const { return m_bSet; }

private:
    struct rlimit m_saved
    {
    };
    void (*m_pOldHandler)(int) = SIG_DFL;
    bool m_bSet = false;
};

} // namespace kovatest
