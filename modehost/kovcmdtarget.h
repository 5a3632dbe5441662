#pragma once

#include <QObject>

// One link of the numeric command chain. Every mode object (CKovMode) is a
// command target; a target forwards commands it does not own to the next one.
//
// Binary contract: host and mode plug-ins are built apart from one another
// and both compile this class, so its virtual operations (after QObject's
// own), its members and its meta-object must stay exactly as declared here.
// Never add, remove or reorder a virtual operation or a member.
//
// Chain convention: an override of onCommand calls its base class's
// onCommand first and returns a nonzero result unchanged; a result of 0 lets
// the derived class act on the command, and 0 stays the answer to codes
// nobody knows.
class CKovCmdTarget : public QObject
{
    Q_OBJECT

public:
    explicit CKovCmdTarget(QObject *pParent = nullptr);
    ~CKovCmdTarget() override;

    // Command 0: p1 becomes the next target (not owned), result 1.
    // Command 1: result is the next target as a number. Anything else: 0.
    virtual qint64 onCommand(quint64 uCommand, quint64 uP1, quint64 uP2, quint64 uP3);
    // Hands the command, unchanged, to the next target's onCommand and
    // returns its result; 0 without a next target.
    virtual qint64 forwardCommand(quint64 uCommand, quint64 uP1, quint64 uP2, quint64 uP3);

    CKovCmdTarget *m_pNextTarget;
};
