#pragma once

// Checks one side of a by-name contract: whether a class's meta-object
// declares the signals, slots or invokable methods that the other side
// reaches by signature text. Header only.

#include <QByteArray>
#include <QMetaObject>

enum class MetaEnd {
    Signal, // emitted by the class, connected to with SIGNAL() text
    Slot, // connected to with SLOT() text: a slot (or Q_INVOKABLE, which Qt takes as well), no signal
    Method, // called through QMetaObject::invokeMethod: any method, signals included
};

// Whether mo (or a base class) declares pszSignature as the given kind. The
// text is normalised first, so spacing and "const QString &" versus
// "QString" do not matter; Qt resolves qint32/quint32 as int/uint.
inline bool metaDeclares(const QMetaObject &mo, const char *pszSignature, MetaEnd eEnd)
{
    const QByteArray baNormal = QMetaObject::normalizedSignature(pszSignature);
    switch (eEnd) {
    case MetaEnd::Signal:
        return mo.indexOfSignal(baNormal.constData()) >= 0;
    case MetaEnd::Slot:
        return mo.indexOfSlot(baNormal.constData()) >= 0;
    case MetaEnd::Method:
        break;
    }
    return mo.indexOfMethod(baNormal.constData()) >= 0;
}

// The name part of a signature ("setValue" of "setValue(int)"), as
// QMetaObject::invokeMethod takes it.
inline QByteArray metaMethodName(const char *pszSignature)
{
    const QByteArray ba(pszSignature);
    const int iParen = ba.indexOf('(');
    return (iParen < 0 ? ba : ba.left(iParen)).trimmed();
}

// The texts with their method-code digit, as QObject::connect takes them
// (what the SIGNAL() and SLOT() macros write).
inline QByteArray metaSignalText(const char *pszSignature)
{
    return QByteArray("2") + pszSignature;
}

inline QByteArray metaSlotText(const char *pszSignature)
{
    return QByteArray("1") + pszSignature;
}
