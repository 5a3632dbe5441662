#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

// One macro file of the mode choice: the two default files and one per mode.
struct SMacroSetInfo
{
    SMacroSetInfo() = default;
    SMacroSetInfo(const QString &stTitle, const QString &stModeName, const QString &stFileName, int iIndex);
    // Every entry put into the list is a copy, and a copy is valid.
    SMacroSetInfo(const SMacroSetInfo &o);
    SMacroSetInfo &operator=(const SMacroSetInfo &o) = default;

    QString m_stTitle = QStringLiteral("Dummy");
    QString m_stModeName = QStringLiteral("Dummy");
    QString m_stFileName = QStringLiteral("Dummy");
    QString m_stReserved = QStringLiteral("Dummy");
    bool m_bReserved = false;
    int m_iIndex = 255; // 255 default set, 257 smart set, else the mode's registry position
    bool m_bValid = false;
};

// Which macro file belongs to which mode. GUI thread only.
class CMacroSetList
{
public:
    // The program-wide list, built on first use from the mode registry; it
    // does not follow later changes of the registry.
    static CMacroSetList *instance();

    // Built from the registry's mode names (in the registry's order).
    CMacroSetList();
    // Built from the given mode names, in that order.
    explicit CMacroSetList(const QStringList &modeNames);

    void build(const QStringList &modeNames);
    // The entry of a mode ("BPSK…" counts as "BPSK31"); the invalid default
    // descriptor, file "Dummy", when no entry matches.
    SMacroSetInfo &findByMode(QString stModeName);

    SMacroSetInfo m_notFound;
    QMap<int, SMacroSetInfo> m_mapSets;
};
