#pragma once

// How a weak-signal mode hands a finished QSO to the host's log bar: the
// other station's call at once (data type 5), then its locator (6), the
// report received (3), the report sent (4) and the save (8), or the
// cancel (7). GUI thread only; nothing waits in a nested event loop.

#include <QString>

#include <functional>

class FT8V2_LogQSODialog;
class QObject;

struct WS_LogQSOFields
{
    QString MyCall;
    QString MyGrid;
    QString ReportSent;
    QString HisCall;
    QString HisGrid;
    QString ReportReceived;
};

// One log-bar entry: data type and text.
using WS_LogSend = std::function<void(int kind, const QString &data)>;

// Sends 5 with the call at once. Without a dialog, delayMs later 6, 3, 4
// and 8 with the fields as they are now (a QSO cleared or replaced
// meanwhile is logged as it was). With one, the dialog is filled from
// fields and opened with open(): every edit of its call sends 5, OK hands
// the edited fields to accepted and sends 6, 3, 4, 8 with them, any other
// end sends 7; the dialog deletes itself when finished. Once mode (which
// send and accepted belong to) is gone, nothing more is sent.
void WS_HandOffQSO(QObject *mode, const WS_LogQSOFields &fields, FT8V2_LogQSODialog *dialog, int delayMs,
                   WS_LogSend send, std::function<void(const WS_LogQSOFields &)> accepted);
