#pragma once

// Shared by the macro set editors' tests: jq's reading of a macro file, the
// texts of a table column, the pixels of a painted cell.

#include "../common/fakemainservices.h"
#include "../common/messagerecorder.h"
#include "../common/peertools.h"
#include "../common/typingprompt.h"
#include "config/settings.h"
#include "macros/macrosmanager.h"
#include "macrotestutil.h"

#include <QAbstractItemModel>
#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>

namespace macrotest {

// The world of one editor test, made in init(): fresh macro folders and ini
// file, the prompt, an active macro list (loaded by load(), after the test
// wrote its files; its announcements counted) and the fake main window that
// hands it out. Made and dropped in that order.
struct EditorRig
{
    explicit EditorRig(const QString &stIniFile)
    {
        freshFolders();
        setSettingsFile(stIniFile);
        QFile::remove(g_stSettingsFile);
        Settings::setSavingDisabled(false);
        manager.onMacrosLoaded = [this](const QList<SMacro> &) { ++iLoaded; };
        main.m_pMacrosManager = &manager;
    }
    void load()
    {
        manager.load();
        iLoaded = 0;
    }

    kovatest::MessageRecorder recorder;
    TypingPrompt prompt;
    CMacrosManager manager;
    FakeMainServices main;
    int iLoaded = 0;
};

// jq's raw output for a filter on a file, trimmed; "jq failed" when it
// cannot run.
inline QString jq(const QString &stFilter, const QString &stFile)
{
    const QString out = peer::run(QStringLiteral("jq"), {QStringLiteral("-r"), stFilter, stFile});
    return out.isNull() ? QStringLiteral("jq failed") : out.trimmed();
}

inline QStringList column(const QAbstractItemModel *pModel, int iColumn)
{
    QStringList texts;
    for (int r = 0; r < pModel->rowCount(); ++r)
        texts << pModel->index(r, iColumn).data().toString();
    return texts;
}

// Whether a pixel is ink of the given colour rather than the ground.
inline bool isInk(QRgb pixel, const QColor &ink, const QColor &ground)
{
    auto dist = [](QRgb p, const QColor &c) {
        return qAbs(qRed(p) - c.red()) + qAbs(qGreen(p) - c.green()) + qAbs(qBlue(p) - c.blue());
    };
    return dist(pixel, ink) < dist(pixel, ground);
}

// The ink of a cell as blobs of neighbouring columns, left to right: each
// the height of its ink (top to bottom row).
inline QList<int> inkBlobHeights(const QImage &image, const QRect &cell, const QColor &ink, const QColor &ground)
{
    QList<int> heights;
    int iTop = -1, iBottom = -1;
    bool bInBlob = false;
    for (int x = cell.left(); x <= cell.right(); ++x) {
        int iColTop = -1, iColBottom = -1;
        for (int y = cell.top(); y <= cell.bottom(); ++y) {
            if (isInk(image.pixel(x, y), ink, ground)) {
                if (iColTop < 0)
                    iColTop = y;
                iColBottom = y;
            }
        }
        if (iColTop >= 0) {
            if (!bInBlob) {
                iTop = iColTop;
                iBottom = iColBottom;
                bInBlob = true;
            } else {
                iTop = qMin(iTop, iColTop);
                iBottom = qMax(iBottom, iColBottom);
            }
        } else if (bInBlob) {
            heights << iBottom - iTop + 1;
            bInBlob = false;
        }
    }
    if (bInBlob)
        heights << iBottom - iTop + 1;
    return heights;
}

} // namespace macrotest
