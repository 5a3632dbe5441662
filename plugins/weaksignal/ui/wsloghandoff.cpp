/*
 * Sends a finished QSO to the log as a series of typed entries, the call first and the rest from a
 * timer or the dialog's finished signal. Those callbacks run after the function has returned, so
 * they hold copies of fields and send.
 */
#include "plugins/weaksignal/ui/wsloghandoff.h"

#include "plugins/weaksignal/ui/ft8logqsodialog.h"

#include <QPointer>
#include <QTimer>

namespace {

// The save comes last, once the entries it is to store have gone out.
void sendRest(const WS_LogSend &send, const WS_LogQSOFields &f)
{
    send(6, f.HisGrid);
    send(3, f.ReportReceived);
    send(4, f.ReportSent);
    send(8, QString());
}

} // namespace

void WS_HandOffQSO(QObject *mode, const WS_LogQSOFields &fields, FT8V2_LogQSODialog *dialog, int delayMs,
                   WS_LogSend send, std::function<void(const WS_LogQSOFields &)> accepted)
{
    send(5, fields.HisCall);
    QPointer<QObject> self(mode);
    if (!dialog) {
        QTimer::singleShot(delayMs, mode, [self, send, fields]() {
            if (self)
                sendRest(send, fields);
        });
        return;
    }
    // Filled before open(), since showEvent copies these strings into the edits.
    dialog->MyCall = fields.MyCall;
    dialog->MyGrid = fields.MyGrid;
    dialog->ReportSent = fields.ReportSent;
    dialog->HisCall = fields.HisCall;
    dialog->HisGrid = fields.HisGrid;
    dialog->ReportReceived = fields.ReportReceived;
    QObject::connect(dialog, &FT8V2_LogQSODialog::onCallChanged, mode, [self, send](QString call) {
        if (self)
            send(5, call);
    });
    QObject::connect(dialog, &QDialog::finished, mode, [self, send, accepted, fields, dialog](int result) {
        // deleteLater() leaves the dialog alive until control is back in the event loop, so its
        // strings can still be read below.
        dialog->deleteLater();
        if (!self)
            return;
        if (result != QDialog::Accepted) {
            send(7, QString());
            return;
        }
        WS_LogQSOFields edited = fields;
        edited.ReportSent = dialog->ReportSent;
        edited.HisGrid = dialog->HisGrid;
        edited.ReportReceived = dialog->ReportReceived;
        accepted(edited);
        sendRest(send, edited);
    });
    dialog->open();
}
