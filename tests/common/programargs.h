#pragma once

// The command line of a program run through kovaMain inside a test: the
// program's name, then the given arguments, kept alive for the whole run.
//
//     ProgramArgs args({QByteArray("-log")});
//     kovaMain(args.argc, args.argv(), hooks);

#include <QByteArray>
#include <QList>

#include <vector>

class ProgramArgs
{
public:
    explicit ProgramArgs(const QList<QByteArray> &lArgs = {}) : m_lArgs(QList<QByteArray> {QByteArray("Kova4")} + lArgs)
    {
        for (QByteArray &ba : m_lArgs)
            m_argv.push_back(ba.data());
        m_argv.push_back(nullptr);
        argc = int(m_lArgs.size());
    }
    char **argv() { return m_argv.data(); }

    int argc = 0;

private:
    QList<QByteArray> m_lArgs;
    std::vector<char *> m_argv;
};
