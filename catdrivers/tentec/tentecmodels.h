#pragma once

// The Ten-Tec library's model table and the per-model parts of Ten-Tec's
// byte frames: mode codes, read-back codes, PTT commands and polls. A
// frequency travels as four raw bytes, most significant first; every frame
// ends in CR.

#include "catdrivers/framework/catmodels.h"

#include <QByteArray>
#include <QList>

#include <functional>

const CCatModelTable &tentecModels();

namespace TenTec {

// Columns of the mode-code table: the models that share their codes.
enum EModeColumn { COLUMN_ORION = 0, COLUMN_RX350 = 1, COLUMN_OMNI_VI = 2, COLUMN_JUPITER_ARGO = 3 };

// What one model id sends and reads.
struct SModel
{
    int iModelId;
    EModeColumn eColumn;
    // The Orion frames: mode set as "*RMM c" then "*RSM c", read back as
    // "RMM c"; the others set "*M c c" and read back "M c x".
    bool bOrionFrames;
    const char *pszPttOn; // null: no PTT command
    const char *pszPttOff;
    int iPttLength;
    const char *pszPoll;
    int iPollLength;
};

// The row of a model id; null for an id that names no model (2 to 7 do).
const SModel *model(int iModelId);

// The code byte of a CAT mode code in a model's column.
quint8 modeByte(const SModel &m, quint32 uCode);
// The CAT mode code of a read-back code byte; -1 for a byte without one.
int modeFromByte(bool bOrionFrames, quint8 uByte);

// 2A 41|42 f3 f2 f1 f0 0D.
QByteArray frequencyFrame(bool bVfoB, quint32 uHz);
// The frames that set a mode, each written on its own.
QList<QByteArray> modeFrames(const SModel &m, quint32 uCode);
// Empty when the model has no PTT command.
QByteArray pttFrame(const SModel &m, bool bOn);
QByteArray pollFrame(const SModel &m);

// One reply frame read back.
struct SReply
{
    enum EKind { MODE, FREQUENCY_A, FREQUENCY_B } eKind;
    quint8 uCodeByte; // MODE
    quint32 uHz; // FREQUENCY_A, FREQUENCY_B
};

// Takes every complete reply frame off the front of the buffer, in order,
// and hands each to fnReply: "RMM c CR" (Orion frames) or "M c x CR" (the
// others), "A f3 f2 f1 f0 CR", "B f3 f2 f1 f0 CR". A front byte that begins
// no frame, or whose frame does not end in CR, is dropped alone; a frame
// still arriving stays.
void takeReplies(QByteArray &baBuffer, bool bOrionFrames, const std::function<void(const SReply &)> &fnReply);

} // namespace TenTec
