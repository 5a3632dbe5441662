#pragma once

#include <QDialog>
#include <QFile>
#include <QInputDialog>
#include <QLabel>
#include <QList>
#include <QProcess>
#include <QScriptValue>
#include <QScriptable>
#include <QTextEdit>
#include <QWebEngineView>

class QScriptEngine;
class QsoData;

// The classes scripts create by name ("QFile", "QDialog", ...). Each is its
// Qt class plus QScriptable; calling an existing object as a function
// (qscript_call) makes a new one of the same class with the optional
// argument as parent. Objects belong to the script engine unless a parent
// owns them. Failures show only in return values.

// The nine global constructors: "QMessageBox" (the Qt class itself),
// "QInputDialog", "QWebView", "QFile", "QTextEdit", "QDialog", "QLabel",
// "QProcess", "CListQSO".
void installScriptConstructors(QScriptEngine *pEngine);
// A command line split into words as a POSIX shell groups them (blanks
// separate; '...' literal; "..." with \ before " \ $ `; \ outside
// quotes), with nothing expanded; an unclosed quote runs to the end.
QStringList splitScriptCommand(const QString &stCommand);
// The library's own prompt (its copy of UserPrompt): real Qt dialogs.
void installScriptPrompt();

// Modal standard input dialogs without parent, run through UserPrompt.
// On Cancel each returns what the standard dialog returns then.
class QInputDialogWrapper : public QInputDialog, protected QScriptable
{
    Q_OBJECT
public:
    explicit QInputDialogWrapper(QWidget *parent = nullptr);
public slots:
    QScriptValue qscript_call(QWidget *parent = nullptr);
    QString getText(const QString &title, const QString &label, const QString &text = QString());
    int getInt(const QString &title, const QString &label, int value = 0, int step = 1, int min = -2147483647,
               int max = 2147483647);
    double getDouble(const QString &title, const QString &label, double value = 0, int decimals = 1,
                     double min = -2147483647, double max = 2147483647);
};

class QWebViewWrapper : public QWebEngineView, protected QScriptable
{
    Q_OBJECT
public:
    explicit QWebViewWrapper(QWidget *parent = nullptr);
public slots:
    QScriptValue qscript_call(QWidget *parent = nullptr);
    // The text is read tolerantly as a URL ("example.org" becomes http).
    void load(const QString &url);
};

class QFileWrapper : public QFile, protected QScriptable
{
    Q_OBJECT
public:
    explicit QFileWrapper(QObject *parent = nullptr);
    Q_INVOKABLE void setFileName(const QString &name);
public slots:
    QScriptValue qscript_call(QObject *parent = nullptr);
    bool atEnd() const override;
    void close() override;
    // Qt's open-mode flags: 1 read, 2 write, 4 append, 8 truncate, 16 text.
    bool open(int mode);
    qlonglong pos() const override;
    bool seek(qlonglong off) override;
    qlonglong size() const override;
    // One Latin-1 byte per character ('?' for what Latin-1 lacks).
    qlonglong write(const QString &data);
    qlonglong write(const QByteArray &byteArray);
    // One line, line end included, decoded as UTF-8.
    QString readLine(qlonglong maxSize);
    QByteArray read(qlonglong maxSize);
    QByteArray readAll();
};

class QTextEditWrapper : public QTextEdit, protected QScriptable
{
    Q_OBJECT
public:
    explicit QTextEditWrapper(QWidget *parent = nullptr);
public slots:
    QScriptValue qscript_call(QWidget *parent = nullptr);
    // x <= 0 or y <= 0: only the size; otherwise position and size.
    void setPosition(int x, int y, int w, int h);
};

// Non-modal; statWindowClosed when it receives a close event (the close
// then goes ahead).
class QDialogWrapper : public QDialog, protected QScriptable
{
    Q_OBJECT
public:
    explicit QDialogWrapper(QWidget *parent = nullptr);
public slots:
    QScriptValue qscript_call(QWidget *parent = nullptr);
    void setPosition(int x, int y, int w, int h);
signals:
    void statWindowClosed();

protected:
    void closeEvent(QCloseEvent *event) override;
};

class QLabelWrapper : public QLabel, protected QScriptable
{
    Q_OBJECT
public:
    explicit QLabelWrapper(QWidget *parent = nullptr);
public slots:
    QScriptValue qscript_call(QWidget *parent = nullptr);
    void setPosition(int x, int y, int w, int h);
};

// The command line is split like a shell's words but run without a shell:
// quotes group words, nothing in the text is expanded or executed by it.
class QProcessWrapper : public QProcess, protected QScriptable
{
    Q_OBJECT
public:
    explicit QProcessWrapper(QWidget *parent = nullptr);
public slots:
    QScriptValue qscript_call(QWidget *parent = nullptr);
    void start(const QString &program);
    bool waitForFinished(int msecs = 30000);
    bool waitForStarted(int msecs = 30000);
    QString workingDirectory() const;
    void setWorkingDirectory(const QString &dir);
    int exitCode() const;
};

// A list of QSO records owned by the list; it starts empty and nothing adds
// to it.
class CListQSO : public QObject, protected QScriptable
{
    Q_OBJECT
public:
    explicit CListQSO(QObject *parent = nullptr);
    ~CListQSO() override;
public slots:
    QScriptValue qscript_call();
    void Clear();
    int size() const;

private:
    QList<QsoData *> m_lstQso;
};
