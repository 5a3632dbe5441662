// The secret store's file backend: 1,000 writes and 1,000 reads of one entry
// (among a handful of others) in a temporary folder, with the median, the
// 90th percentile and the worst time per call. The goal is a median under
// 1 ms, so a dialog that reads its password while it is built never waits
// on it. The file is sealed with a passphrase given once, as the operator
// does at the first secret of a session (its key derivation, about a second,
// is timed apart). Pass a count as the first argument for a longer run.
#include "platform/scriptedprompt.h"
#include "platform/secretstore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

void report(const char *pszWhat, std::vector<double> &vMs)
{
    std::sort(vMs.begin(), vMs.end());
    std::printf("%-6s %zu calls: median %.3f ms, p90 %.3f ms, worst %.3f ms\n", pszWhat, vMs.size(),
                vMs[vMs.size() / 2], vMs[vMs.size() * 9 / 10], vMs.back());
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int iCount = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 1000;
    QTemporaryDir dir;
    SecretStore::Options options;
    options.stFileDir = dir.filePath(QStringLiteral("secrets"));
    options.bUseKeyring = false;
    SecretStore store(options);
    ScriptedUserPrompt prompt;
    prompt.m_qPassphrases.enqueue(QStringLiteral("bench passphrase"));
    QElapsedTimer unlock;
    unlock.start();
    store.write(QStringLiteral("Other/entry_first"), QStringLiteral("first"));
    std::printf("first write with the passphrase (key derivation): %.0f ms\n", double(unlock.elapsed()));
    for (int i = 0; i < 5; ++i)
        store.write(QStringLiteral("Other/entry_%1").arg(i), QStringLiteral("other secret %1").arg(i));

    std::vector<double> vWrite;
    std::vector<double> vRead;
    QElapsedTimer timer;
    QString stRead;
    for (int i = 0; i < iCount; ++i) {
        timer.start();
        if (!store.write(QStringLiteral("DxClusterSettingsDlg/telNetPWD_0"), QStringLiteral("pass %1").arg(i))) {
            std::fprintf(stderr, "write failed\n");
            return 1;
        }
        vWrite.push_back(double(timer.nsecsElapsed()) / 1e6);
        timer.start();
        if (!store.read(QStringLiteral("DxClusterSettingsDlg/telNetPWD_0"), stRead)) {
            std::fprintf(stderr, "read failed\n");
            return 1;
        }
        vRead.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    report("write", vWrite);
    report("read", vRead);
    return 0;
}
