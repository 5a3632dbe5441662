#pragma once

#include "plugins/jt65/jt65oldmode.h"
#include "plugins/jt65/jt65session.h"

#include <QAbstractItemDelegate>
#include <QDateTime>
#include <QFont>
#include <QIcon>
#include <QItemDelegate>
#include <QList>
#include <QWidget>

#include <functional>

class QLCDNumber;
class QLineEdit;
class QMainWindow;
class QModelIndex;
class QProgressBar;
class QPushButton;
class QResizeEvent;
class QStandardItemModel;
class QTableView;
class QTableWidget;
class QTableWidgetItem;
class QTimer;
class QToolBar;

namespace jt65 {

using kovold::CKovMode;

class CJTWidget;

// One decoded message, filed under the minute in which it was sent.
struct SJTDecode
{
    QDateTime time;
    QString c1, c2, c3, fq, db;
};

// Hidden holder of the QSO record and the two operator flags.
class CJTIndicator : public QWidget
{
    Q_OBJECT
public:
    explicit CJTIndicator(QWidget *parent = nullptr);

    CJTSession m_session;
    bool m_bTxEven = true;
    bool m_bTxEnabled = false;

public slots:
    void slotButtonTXPresed();

signals:
    void signalButtonPressed(qint32 n);
};

// Decode table cells drawn as raised buttons; CQ yellow, messages naming
// the own call green.
class CListDelegate : public QItemDelegate
{
    Q_OBJECT
public:
    CListDelegate(QTableWidget *table, CJTWidget *panel);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The pen colour of a cell text: yellow for a CQ, green when a word of
    // the text is the (non-empty) own call, else plain.
    static QColor textColor(const QString &text, const QString &myCall, const QColor &plain);

private:
    CJTWidget *m_pPanel;
    QTableWidget *m_pTable;
    QSize m_size;
};

// Session lines as bubbles: received on the left, sent on the right.
class CJTSessionItemDelegate : public QAbstractItemDelegate
{
    Q_OBJECT
public:
    CJTSessionItemDelegate(QTableView *view, CJTWidget *panel);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    QTableView *m_pView;
    CJTWidget *m_pPanel;
    QFont m_font;
};

// The JT65 operating panel: decode table, QSO session view and the six
// standard messages, with a tool bar (TX enable, Tx even/odd, UTC clock,
// second bar) in the host's status bar. Runs the one-minute period grid on
// a one-second tick. GUI thread only.
class CJTWidget : public QWidget
{
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;

    CJTWidget(CKovMode *mode, QMainWindow *host);
    ~CJTWidget() override;

    // Test and host seams: the UTC clock (system clock by default) and the
    // transmitter's "samples still to be read" probe, which lets the stop
    // notice follow the transmitter's last sample.
    void setClock(Clock clock);
    void setTransmitterBusy(std::function<bool()> busy) { m_txBusy = std::move(busy); }
    QDateTime now() const { return m_clock(); }

    void addSessionLine(const QString &text, bool received);
    void refreshDecodeTable();
    void showClock(int second);
    // The clock's text: "hh:mm:ss" with the first colon blank on even seconds.
    static QString clockText(const QDateTime &utc);
    void showPeriodBar(int second, bool active);
    void refreshAutoText();
    void setWaitingMessage(const QString &message);
    QString myCall() const;

    CKovMode *m_pMode;
    QMainWindow *m_pMainWindow;
    QToolBar *m_pToolBar = nullptr;
    QLCDNumber *m_pClock = nullptr;
    QProgressBar *m_pPeriodBar = nullptr;
    QPushButton *m_pTxEnable = nullptr;
    QPushButton *m_pEvenOdd = nullptr;
    QTableWidget *m_pDecodeTable = nullptr;
    QTableView *m_pSessionView = nullptr;
    QTableView *m_pAutoTextView = nullptr;
    CJTIndicator *m_pIndicator = nullptr;
    QTimer *m_pTimer = nullptr;
    QList<SJTDecode> m_decodes;
    QStandardItemModel *m_pSessionModel = nullptr;
    QStandardItemModel *m_pAutoTextModel = nullptr;
    QLineEdit *m_pMessageLine = nullptr;
    QPushButton *m_pTxButtons[6] = {};
    QPushButton *m_pSend = nullptr;
    QIcon m_iconRed, m_iconGreen, m_iconGrey;

    bool audioActive() const { return m_bAudioActive; }

signals:
    void signalJTSetLogData(CKovMode *_mode, QString _data, qint32 _dataType);
    void signalGenOutputBuffer(QString _message);
    void signalJTStartAudioOut(CKovMode *_mode);
    void signalJTStopAudioOut(CKovMode *_mode);
    void signalJTwaitingData(QString _stMyCall, QString _stCall, QString _stGrid);

public slots:
    void slotTickTimer();
    void slotOnNewMessage(QString _c1, QString _c2, QString _c3, QString _fq, QString _db);
    void slotRxResizeEvent(QResizeEvent *event);
    void slotItemDataClicked(QTableWidgetItem *item);
    void slotItemAutoTextClicked(const QModelIndex &index);
    void slotSendClicked();
    void slotTx1Clicked();
    void slotTx2Clicked();
    void slotTx3Clicked();
    void slotTx4Clicked();
    void slotTx5Clicked();
    void slotTx6Clicked();
    void slotJTIndicator(qint32 n);
    void slotEvenOddClicked();
    void slotTXClicked();
    void slotJTSetLogData(CKovMode *_mode, QString _data, qint32 _dataType);

private:
    void copyToMessageLine(int state);
    void sendStop();

    Clock m_clock;
    std::function<bool()> m_txBusy;
    // Tick memories, one set per panel.
    bool m_bAudioActive = false;
    int m_iShownDecodes = 0;
    int m_iLastState = STATE_BYE;
    int m_iLastPhase = PHASE_STATE_UNKNOWN;
    bool m_bLastTxMinute = false;
    bool m_bFirstTick = true;
    qint64 m_iHandledMinute = -1; // minutes since the epoch
};

} // namespace jt65
